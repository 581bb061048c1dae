#pragma once
// One shop installation for the tests, in a temporary folder that is the current folder
// while it lives:
//   <root>                       the current folder at load: confQV.json, debug.txt
//   <root>/bin/<program>         this program's path, whose name the central log takes
//   <root>/bin/Log/Pelorin       the log folder
//   <root>/base                  the base folder given on the command line: the
//                                point-of-sale program, podesavanje/settings.ini
//   <root>/dbx                   the shared folder of dbxconnections.ini
// The fixed configuration fallback names a file that does not exist, so nothing installed
// on the machine decides a test. With its databases, the shop has the local ("baza2006"),
// replication server ("sinhro") and central ("bat_2006") fixture databases (or the local
// one alone), and dbxconnections.ini names them (one the shop does not have by a file
// under the root that does not exist); with the central service, the fake of it listens on
// loopback and confQV.json points at it. The log worker starts anew, and the process-wide
// places, arguments and start folder go back when the shop goes.
#include <cstdint>
#include <memory>
#include <string>

#include "db/connection.h"
#include "fakes/central_service.h"
#include "support/central_log.h"
#include "support/conf_qv.h"
#include "support/current_folder.h"
#include "support/dbx_ini.h"
#include "support/env_setting.h"
#include "support/fixture_db.h"
#include "support/temp_folder.h"

namespace test_support {

// Which fixture databases the shop has: each takes the server a while to create.
enum class ShopDatabases { None, Local, All };

struct ShopOptions {
    ShopDatabases databases = ShopDatabases::All;
    bool centralService = true;
    // confQV.json written at start: the "FB" entries, log level Debug, and the central
    // service's address and the loop's timing when it runs.
    bool config = true;
    // The installation's GUID in the base folder's settings; "" writes no settings file.
    std::string guid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    std::string program = "pkolvira";
};

class Shop {
public:
    explicit Shop(ShopOptions options = {});
    ~Shop();
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    // Folders, each without a trailing "/".
    const std::string& Root() const { return root_.Path(); }
    std::string Bin() const { return Root() + "/bin"; }
    std::string ProgramPath() const { return Bin() + "/" + options_.program; }
    std::string LogFolder() const { return Bin() + "/Log/Pelorin"; }
    std::string Base() const { return Root() + "/base"; }
    std::string Shared() const { return Root() + "/dbx"; }
    // Writes a file under the root, creating missing folders on the way.
    void Write(const std::string& relative, const std::string& content) const { root_.Write(relative, content); }

    // The fixture databases that the shop has.
    const FixtureDatabase& Local() const { return *local_; }
    const FixtureDatabase& Replication() const { return *replication_; }
    const FixtureDatabase& Central() const { return *central_; }
    // The Database text of a dbxconnections.ini entry for a fixture database.
    static std::string Reachable(const FixtureDatabase& database);
    // The same on a loopback port where no server listens.
    static std::string Unreachable(const FixtureDatabase& database);
    // A connection of the test's own to the database, as the server's administrator.
    static std::unique_ptr<db::Connection> Connect(const FixtureDatabase& database);
    // Ends an attachment from a connection of its own, as an administrator would.
    static void EndAttachment(const FixtureDatabase& database, std::int64_t id);
    // The first column of the first row of a query, read through isql; "" without rows.
    static std::string Value(const FixtureDatabase& database, const std::string& select);

    // confQV.json: the settings written last, to change and write again.
    ConfQV& Config() { return config_; }
    void WriteConfig() const;
    void WriteConfigText(const std::string& json) const;  // exactly these bytes
    void RemoveConfig() const;
    // dbxconnections.ini likewise.
    DbxIni& Dbx() { return dbx_; }
    void WriteDbx() const;
    void WriteDbxText(const std::string& ini) const;
    // The loop's timing in confQV.json (udaljeno.sinhroPauzaMinute, sinhroWatchdogSati),
    // written; "" leaves a key out.
    void SetLoopTiming(const std::string& pauseMinutes, const std::string& watchdogHours);
    // Points one entry at a Database text and writes the file again.
    void SetDbx(const std::string& name, const std::string& database);
    // confQV.json's "FB" entries of the direct local and remote connections, written.
    void SetConnectionEntries(const std::string& local, const std::string& remote);

    // The fake central service (only with it).
    fakes::CentralService& Service() { return *service_; }
    const fakes::CentralService& Service() const { return *service_; }
    std::string ServiceAddress() const { return service_->BaseAddress(); }

    // debug.txt in the current folder: debug lines are written while it exists.
    void DebugMarker(bool present) const;

    // This computer's row in TBLRACUNARI with SINHRO_DOZVOLJEN 1.
    void AllowReplication() const;
    // The broker switch (TBLHOST.RABBIT) and the three send flags (JQ_FISKAL.PSL_*).
    void SetSwitches(int rabbit, bool receipts, bool dailySales, bool creditSales) const;

    // The program's daily log file of today: the central log.
    CentralLog Log() const { return DailyLog(options_.program); }
    // Today's daily file of another base name, e.g. "log".
    CentralLog DailyLog(const std::string& baseName) const;
    std::string Today() const;  // "dd-mm-yyyy"

private:
    ShopOptions options_;
    TempFolder root_;
    CurrentFolder current_;
    // What the program keeps between starts stays with the shop, not in the user's home.
    EnvSetting fallback_, logFolder_, dbxFolder_, restartScript_, stateFolder_;
    std::string startFolder_;
    std::unique_ptr<FixtureDatabase> local_, replication_, central_;
    std::unique_ptr<fakes::CentralService> service_;
    ConfQV config_;
    DbxIni dbx_;
};

}  // namespace test_support
