#pragma once
// The replication module: the replication run and its status query, and the
// operations around them on the shop's local database (statistics, version, unsent
// days, failed-statement copies, table repair, queued server commands) and on the
// replication server (the shop's status row).
//
// The global instance DM_PROVERA_BAZE is created fourth at start-up, after DataModule1
// and Konekcije, whose connections its datasets are bound to. Its operations take
// turns on the module's lock (Zakljucaj), since they share its datasets.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "datamodules/direct_query.h"
#include "datamodules/progress_bar.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "paketi/ping/pinger.h"
#include "platform/date_time.h"
#include "services/helper.h"
#include "services/logger.h"

class TDM_PROVERA_BAZE {
public:
    // Needs the global DataModule1 and Konekcije (platform::Exception otherwise).
    explicit TDM_PROVERA_BAZE(VlasnikModula vlasnik);
    ~TDM_PROVERA_BAZE();
    TDM_PROVERA_BAZE(const TDM_PROVERA_BAZE&) = delete;
    TDM_PROVERA_BAZE& operator=(const TDM_PROVERA_BAZE&) = delete;

    std::unique_ptr<TPinger> Pinger;
    std::unique_ptr<TLogger> Logger;
    std::unique_ptr<THelper> Helper;  // the replication asks it for its direct connections
    std::atomic<int> SinhroPokrenut{0};
    // When the last status row write went through, and whether it reported no failure;
    // only UpisiNaServer changes them. Zero and false until the first one.
    std::atomic<platform::DateTime> VremeUpisa{platform::DateTime()};
    std::atomic<bool> UpisUspesan{false};

    // Queries that get a direct connection from Helper->DajKonekciju for one run or
    // status query: the local positions, the server's log batch, the shop's status row.
    DirectQuery fdSinLogL;
    DirectQuery fdSinLogD;
    DirectQuery fdSinMagD;

    // On DataModule1->SCL1, the local database: one statement at a time, each
    // committing by itself (replayed statements, positions, added columns).
    db::Statement sqlSinLog;
    db::DataSet cdsVerzija;        // VERZIJA.MALOPRODAJA
    db::DataSet cdsProveraPoljaL;  // DRELMO_PROVERI_TABELU(:TABELA, :POLJE), local
    db::DataSet cdsSniLogGreska;   // the local SIN_LOG row :ID (twelve columns)
    db::Statement spIdGreske;      // SP_GEN_SIN_LOG_ID, output ID
    // On Konekcije->LC: receipts of the newest unsent day (parameter dan).
    db::DataSet cdsRazuniZaSlanje;
    // On Konekcije->sqlSinhro, the replication server database.
    db::DataSet cdsProveraPoljaD;  // DRELMO_PROVERI_TABELU(:TABELA, :POLJE), server
    db::DataSet cdsSinCMD;         // the next five SIN_CMD rows above :ID
    db::DataSet cdsMaxIDD;         // max SIN_LOG id above :id
    db::DataSet cdsTotalMaxIDD;    // gen_sin_log_id's current value

    std::unique_lock<std::recursive_mutex> Zakljucaj();

    // The local database's transaction gap, size in MB and attachment count; an output
    // is written only when read. Never throws: a failure is logged.
    void CitajStatistikuBaze(int& razlikaTransakcija, int& velicinaBaze, int& brojAttachmenta);
    // VERZIJA.MALOPRODAJA; "-1", logged, when the read fails with platform::Exception.
    std::string CitajVerziju();
    // Paid receipts of the newest day within 55 days still not posted to bookkeeping
    // (today only when the fiscal settings' sending hour is past 20.0); 0 when none.
    // Throws what its reads throw.
    int BrojNeposlatihDana();
    // Writes the shop's SIN_MAG row on the replication server through fdSinMagD (the
    // run has given it its connection): the position id (when above 0), the version,
    // the unsent days, the statistics, and the failure text or the time of a clean run.
    // VremeUpisa and UpisUspesan change only when the row was written. Failures of the
    // platform::Exception family are logged, others pass on.
    void UpisiNaServer(std::int64_t id, const std::string& tekst, bool greska);
    // Adds to the local table each column that the server's table has and it lacks,
    // running the server's add-column scripts on the local database. Logs its errors.
    void ProveriTabelu(const std::string& tabela);
    // Copies the failed server SIN_LOG row on which izvor stands into the local SIN_LOG
    // under a new id, URADJENO -1, the server's id in ID_KLIJENTA. Never throws.
    void UpisiGresku(db::DataSet& izvor);
    // The statement's text of the server SIN_LOG row on which izvor stands.
    static std::string TekstIskaza(db::DataSet& izvor);
    // Carries out the batch of queued server commands (cdsSinCMD, open) and moves the
    // local command position past each row. Never throws.
    void IzvrsiKomande(db::DataSet& komande);

    // The replication run: commands, then the replay of the server's log, then the
    // status row. cxPB may be null.
    bool NovaSinhro(ProgressBar* cxPB);
    // Waits until the central database server's port answers (true) or more than 30
    // counted seconds have passed (false); prefiks begins its waiting lines.
    bool CekajPortServera(const std::string& prefiks);
    // The replication status without replaying: "greska", or "id_baze", "id_max",
    // "za_prebacivanje" and "MaxSinhro".
    std::map<std::string, std::string> Stanje();
    // The highest server SIN_LOG id above the position, else the generator's value.
    std::int64_t MaxSinhroDaljinska(std::int64_t pozicija);

private:
    // Steps of the replication run.
    bool KomandniKorak(std::int64_t idCmd);  // false when the batch cannot be read
    bool ReprodukujLog(std::int64_t pozicija, ProgressBar* cxPB);
    void NeuspeliIskaz(ProgressBar* cxPB);  // on fdSinLogD's current row
    // The local connection failed during the replay; id: the statement then running (0:
    // none).
    void NeuspelaVeza(std::int64_t id, const std::string& poruka, ProgressBar* cxPB);
    void OslobodiKonekcijeRuna();

    bool ProlaziKapiju(db::DataSet& komande);
    void IzvrsiKomandu(db::DataSet& komande);

    VlasnikModula vlasnik_;
    std::recursive_mutex brava_;
};

// The global instance; the program entry creates it after Konekcije and resets it
// before Konekcije.
extern std::unique_ptr<TDM_PROVERA_BAZE> DM_PROVERA_BAZE;
