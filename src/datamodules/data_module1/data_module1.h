#pragma once
// The local database module: the connection SCL1 to the shop's local database, the
// central connection SCSlanjeD, and the settings rows that the other modules read:
// the fiscal settings (cdsfis), SYSTEM, SYSTEM_MP, TBLHOST, the worker record (cdsR,
// parameter SR: a worker code, or -1 for any worker) and the database's current time.
//
// The global instance DataModule1 is created first at start-up; its creation opens
// SCL1 (an error there ends the creation), then the fiscal settings and SYSTEM rows and
// sets GODINA (an error there is logged and the creation goes on).
#include <memory>

#include "datamodules/data_module1/prekidaci_poslova.h"
#include "datamodules/ini_connection.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "platform/date_time.h"

class TDataModule1 {
public:
    explicit TDataModule1(VlasnikModula vlasnik);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    IniConnection SCL1;       // "baza2006", connected while the module is created
    IniConnection SCSlanjeD;  // "bat_2006", connected when first used

    db::DataSet cdsfis;        // JQ_FISKAL (VREME_SLANJA, DEF_MP_MG ...), kept open
    db::DataSet cdsSystem;     // select * from SYSTEM
    db::DataSet cdsSystemMP;   // select * from SYSTEM_MP, opened by no one
    db::DataSet cdsSYSTEM_MP;  // select * from SYSTEM_MP, opened at start-up
    db::DataSet cdsHost;       // select * from TBLHOST
    db::DataSet cdsR;          // the first worker of TBLRADNICI for SR
    db::DataSet cdsVremeBaze;  // the local database's current_timestamp as VREME

    // Reopens cdsVremeBaze and returns its VREME. Throws.
    platform::DateTime DohvatiVremeBaze();
    // Compares the "Database" parameters of SCL1 and SCSlanjeD in upper case and, when
    // they differ, the database files their servers report having open, and stores the
    // outcome in StaraSinhronizacija: 1 for two databases; 0, with four lines into the
    // log, for one.
    int ProveraStareSinhronizacije();
    // The fiscal settings' default warehouse (def_mp_mg) while StaraSinhronizacija is 1
    // and the field is not NULL; otherwise -1 and one line into the log.
    int DefaultniMagacin();

    // Read through a new direct connection to the local database (THelper's
    // DajKonekciju), which goes when they return. Throw.
    static PrekidaciPoslova CitajPrekidace();
    // Paid fiscal receipts of the last 45 days without an invoice number, made at least
    // two hours ago.
    static int BrojProblematicnihRacuna();

private:
    void DataModuleCreate();
    // Whether SCL1 and SCSlanjeD have one database file open; false, logged, when a
    // server cannot be asked.
    bool JednaBazaNaServeru();

    VlasnikModula vlasnik_;
};

// The global instance; the program entry creates it first and resets it last.
extern std::unique_ptr<TDataModule1> DataModule1;

// SIFRA_RADNIKA of the worker record's current row; 0 when there is no module, or the
// record is closed or empty.
int TekuciRadnik();
