#pragma once
// The connections module: the connections to the shop's local database (SCL and LC),
// the central database (SC) and the replication server database (sqlSinhro), each
// named by its dbxconnections.ini entry; one-row probes that tell whether a database
// answers, the local database's monitoring figures and attachment queries, and the
// checks that the jobs run before they use a connection.
//
// The global instance Konekcije is created second at start-up and lives until the
// program ends; the other modules bind their datasets to its connections. Private
// instances open and own connections of their own. The checks of one instance take
// turns (a lock of the module), and each connection guards itself.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "datamodules/ini_connection.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "paketi/ping/pinger.h"
#include "platform/date_time.h"
#include "services/fb_baza.h"
#include "services/helper.h"

class TKonekcije {
public:
    // Opens sqlSinhro, SCL, LC and SC in this order; the first that cannot be opened
    // ends the construction with its platform::DatabaseError. A global instance
    // registers with the application's modules.
    explicit TKonekcije(VlasnikModula vlasnik);
    // Closes the connections without the disconnect debug lines.
    ~TKonekcije();
    TKonekcije(const TKonekcije&) = delete;
    TKonekcije& operator=(const TKonekcije&) = delete;

    IniConnection sqlSinhro;  // "sinhro": the replication server database
    IniConnection SCL;        // "baza2006": only its "Database" parameter is read
    IniConnection LC;         // "baza2006": the local database
    IniConnection SC;         // "bat_2006": the central database

    // Probes: current_timestamp and pib (the first TBLHOST row's tax number).
    db::DataSet cdsVremeD;       // on SC
    db::DataSet cdsVremeL;       // on LC
    db::DataSet cdsVremeSinhro;  // on sqlSinhro
    // The local database's transaction gap, size and attachments (RAZLIKA, RAZLIKA1,
    // DATABASE_SIZE, NUM_ATTACHMENTS ...), on LC.
    db::DataSet cdsTransaction;
    // The attachments of a client process (parameter "prog") on LC: one row, the count.
    db::Statement sdsIzbrojAttachmente;

    // Reopen the probe and read its time; false, with nothing logged, when anything fails.
    bool CitajVremeSC(platform::DateTime& vreme);
    bool CitajVremeSinhro(platform::DateTime& vreme);
    // Probe; when it fails, 100 ms, reconnect and probe once more. True when a probe
    // answered. Never throws.
    bool ProveriKonekcijuSC();
    bool ProveriKonekcijuSinhro();
    // A TCP connection to the central database server's host and port can be opened.
    bool ProveriPortServera();
    // Before a sales day is sent: SC answers (reconnecting once) and the central
    // database's tax number equals the local one. Never throws: a failure is logged,
    // SC closed and false returned.
    bool KonenktujDaljinskuBazu();

    // Ends the idle attachments of the client process path prog to the local database
    // (sdsObrisiAttachment), except those that a connection of this program holds
    // open. Throws platform::DatabaseError.
    void ObrisiNeaktivneAttachmente(const std::string& prog);

    // The central database's descriptor, read from "bat_2006" when the module was made.
    const TFBBaza& Daljinska() const { return DaljinskaBaza; }

private:
    struct Provera;  // what one check probes and the texts it writes
    bool ProveriKonekciju(const Provera& provera);
    bool KonektujPonovo();

    db::Statement sdsObrisiAttachment;
    VlasnikModula vlasnik_;
    std::recursive_mutex brava_;
    std::unique_ptr<THelper> Helper;
    std::unique_ptr<TPinger> Pinger;
    TFBBaza DaljinskaBaza;
};

// The global instance; the program entry creates it after DataModule1 and resets it
// before it.
extern std::unique_ptr<TKonekcije> Konekcije;
// The global instance for a module that binds its datasets to it while it is created;
// platform::Exception "<modul>: Konekcije nisu napravljene" before it exists.
TKonekcije& KonekcijeZa(const std::string& modul);
