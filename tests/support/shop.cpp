/*
 * Builds a shop installation under a temporary root. The constructor writes program files, sets
 * process-wide values, and creates none, one or three fixture databases. It then writes the dbx
 * ini and the JSON config, and can start a fake central service. The destructor undoes the
 * process-wide values after the service stops and log archiving ends. The Set methods change the
 * in-memory config or dbx model and rewrite the file at once, so code that reads the files sees
 * each change.
 */
#include "support/shop.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "db/statement.h"
#include "platform/date_time.h"
#include "platform/places.h"
#include "services/globalne_vrednosti.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace test_support {
namespace {

// Each database takes the server a while to create: the three are made side by side.
std::future<std::unique_ptr<FixtureDatabase>> Make(const char* schema) {
    // launch::async puts each creation on its own thread. Under the default policy a creation
    // could be deferred until get and run one after another.
    return std::async(std::launch::async,
                      [schema] { return std::make_unique<FixtureDatabase>(std::vector<std::string>{schema}); });
}

void WaitForLogArchiving() {
    // An archiving that a new daily file started still reads the log folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Gives up after 30 s and carries on even if archiving is still running.
    while (TLogWorker::ArhiviranjeUToku() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

Shop::Shop(ShopOptions options)
    : options_(std::move(options)),
      current_(root_.Path()),
      fallback_("KOLVIRA_CONFIG_FALLBACK", root_.File("nema/confQV.json")),
      logFolder_("KOLVIRA_LOG_FOLDER", LogFolder()),
      dbxFolder_("KOLVIRA_DBX_FOLDER", Shared()),
      restartScript_("KOLVIRA_RESTART_SCRIPT", "Sinhro.sh"),
      stateFolder_("KOLVIRA_STATE", root_.File("stanje")),
      startFolder_(START_DIR.Procitaj()) {
    // Shared must exist before WriteDbx writes dbxconnections.ini into it.
    std::filesystem::create_directories(Bin());
    std::filesystem::create_directories(Shared());
    // The point-of-sale program, whose date the identity reads as its version.
    root_.Write("base/" + platform::Where(platform::Place::PosExecutable), "program");
    // With an empty guid no settings.ini is written at all.
    if (!options_.guid.empty())
        root_.Write("base/podesavanje/settings.ini", "[Generalno]\nGUID=" + options_.guid + "\n");
    PostaviProcesneVrednosti(ProgramPath(), Root());
    platform::SetProgramArguments({"--" + Base()});
    // The previous START_DIR value was saved in startFolder_ and is restored by the destructor.
    START_DIR.Postavi(Root());
    TLogWorker::UnistiInstancu();

    // With neither Local nor All, no database is created and every entry points at a file under
    // the root.
    if (options_.databases == ShopDatabases::Local) {
        local_ = std::make_unique<FixtureDatabase>(std::vector<std::string>{"baza2006"});
    } else if (options_.databases == ShopDatabases::All) {
        auto local = Make("baza2006"), replication = Make("sinhro"), central = Make("bat_2006");
        // get rethrows a failed creation. The futures still unread block in their destructors
        // until their threads finish.
        local_ = local.get();
        replication_ = replication.get();
        central_ = central.get();
    }
    // Example: without a central database, bat_2006 maps to
    // "localhost/<fbPort>:<root>/bat_2006.fdb".
    const auto entry = [this](const std::unique_ptr<FixtureDatabase>& database, const std::string& name) {
        return database ? Reachable(*database) : "localhost/" + Services().fbPort + ":" + root_.File(name + ".fdb");
    };
    dbx_.Set("baza2006", entry(local_, "baza2006"))
        .Set("bat_2006", entry(central_, "bat_2006"))
        .Set("sinhro", entry(replication_, "sinhro"));
    WriteDbx();
    // The service is started before its port is written, because Port is read from the running
    // service.
    if (options_.centralService) {
        service_ = std::make_unique<fakes::CentralService>();
        service_->Start();
        config_.Set("udaljeno", "sinhroApi", "127.0.0.1")
            .Set("udaljeno", "sinhroApiPort", std::to_string(service_->Port()))
            .Set("udaljeno", "sinhroPauzaMinute", "1")
            .Set("udaljeno", "sinhroWatchdogSati", "1");
    }
    config_.Set("FB", "dbKonekcija", "baza2006")
        .Set("FB", "dbKonekcijaUdaljena", "sinhro")
        .Set("konfiguracija", "logNivo", "Debug");
    // When config is off, config_ is still filled, but confQV.json appears only after a later
    // WriteConfig.
    if (options_.config) WriteConfig();
}

Shop::~Shop() {
    // Teardown runs in reverse: stop the service, let archiving finish, drop the log worker, then
    // restore START_DIR and the arguments.
    if (service_) service_->Stop();
    WaitForLogArchiving();
    TLogWorker::UnistiInstancu();
    START_DIR.Postavi(startFolder_);
    platform::SetProgramArguments({});
}

std::string Shop::Reachable(const FixtureDatabase& database) {
    return "localhost/" + Services().fbPort + ":" + database.Path();
}

std::string Shop::Unreachable(const FixtureDatabase& database) { return "127.0.0.1/3059:" + database.Path(); }

std::unique_ptr<db::Connection> Shop::Connect(const FixtureDatabase& database) {
    return std::make_unique<db::Connection>(ConnectionParamsFor(database));
}

// Firebird ends an attachment when its MON$ATTACHMENTS row is deleted. This is done over a fresh
// connection of its own.
void Shop::EndAttachment(const FixtureDatabase& database, std::int64_t id) {
    const auto administrator = Connect(database);
    db::Statement removal(*administrator, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    removal.ParamByName("ID").SetAsInt64(id);
    removal.Execute();
}

// Returns the first row of the column. No rows gives an empty string, the same as an empty value.
std::string Shop::Value(const FixtureDatabase& database, const std::string& select) {
    const auto column = database.QueryColumn(select);
    return column.empty() ? std::string() : column.front();
}

void Shop::WriteConfig() const { WriteConfigText(config_.Text()); }

void Shop::WriteConfigText(const std::string& json) const { root_.Write("confQV.json", json); }

void Shop::RemoveConfig() const { std::filesystem::remove(root_.File("confQV.json")); }

void Shop::WriteDbx() const { WriteDbxText(dbx_.Text()); }

void Shop::WriteDbxText(const std::string& ini) const { WriteFile(Shared() + "/dbxconnections.ini", ini); }

void Shop::SetDbx(const std::string& name, const std::string& database) {
    dbx_.Set(name, database);
    WriteDbx();
}

void Shop::SetLoopTiming(const std::string& pauseMinutes, const std::string& watchdogHours) {
    // An empty value removes the key rather than storing an empty string.
    for (const auto& [key, value] : {std::pair{"sinhroPauzaMinute", pauseMinutes}, std::pair{"sinhroWatchdogSati", watchdogHours}}) {
        if (value.empty()) config_.Remove("udaljeno", key);
        else config_.Set("udaljeno", key, value);
    }
    WriteConfig();
}

void Shop::SetConnectionEntries(const std::string& local, const std::string& remote) {
    config_.Set("FB", "dbKonekcija", local).Set("FB", "dbKonekcijaUdaljena", remote);
    WriteConfig();
}

void Shop::DebugMarker(bool present) const {
    if (present) root_.Write("debug.txt", "");
    else std::filesystem::remove(root_.File("debug.txt"));
}

// Needs a local database, so the databases option must be Local or All.
void Shop::AllowReplication() const {
    local_->RunSql("INSERT INTO TBLRACUNARI (GUID, NAZIV_RACUNARA, SINHRO_DOZVOLJEN) VALUES ('" + options_.guid +
                   "', 'KASA', 1);");
}

void Shop::SetSwitches(int rabbit, bool receipts, bool dailySales, bool creditSales) const {
    // The bools go through to_string as integers, so true is written as 1 and false as 0.
    local_->RunSql("UPDATE TBLHOST SET RABBIT = " + std::to_string(rabbit) + ";\n" +
                   "UPDATE JQ_FISKAL SET PSL_POJEDINACNI = " + std::to_string(receipts) +
                   ", PSL_PAZAR = " + std::to_string(dailySales) + ", PSL_VERESIJA = " + std::to_string(creditSales) +
                   ";");
}

// The file name is "<base> dd-mm-yyyy.log" for the current day, so a call made after midnight
// names the next day's file.
CentralLog Shop::DailyLog(const std::string& baseName) const {
    return CentralLog(LogFolder() + "/" + baseName + " " + Today() + ".log");
}

std::string Shop::Today() const { return platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()); }

}  // namespace test_support
