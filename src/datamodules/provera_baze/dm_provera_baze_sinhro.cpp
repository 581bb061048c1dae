// One replication run: the run's own direct connections, the refusal to replay a
// database into itself, the wait for the central server, the positions, the queued
// commands, the replay of the server's log and the release of the run's connections.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/ista_baza.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"

namespace {

// The connection a holder carries, owned from here on; none when the holder failed.
std::unique_ptr<db::Connection> PreuzmiIliNista(const TRezultat<db::Connection*>& nosilac) {
    return nosilac->DajUspeh() ? Preuzmi(nosilac) : nullptr;
}

}  // namespace

bool TDM_PROVERA_BAZE::NovaSinhro(ProgressBar* cxPB) {
    // A run still going (a hung one the watchdog gave up on included) keeps the module:
    // two runs side by side would replay the same statements twice.
    std::unique_lock<std::recursive_mutex> brava(brava_, std::try_to_lock);
    if (!brava.owns_lock()) {
        Loguj("TDM_PROVERA_BAZE::NovaSinhro  Sinhronizacija ili provera stanja je vec u toku, ova se ne pokrece",
               Critical);
        return false;
    }

    // 1. Three direct connections, all asked for before any answer is looked at.
    const auto konOp = Helper->DajKonekciju(true);
    const auto konOp2 = Helper->DajKonekciju(true);
    const auto konOp3 = Helper->DajKonekciju(false);
    auto konekcijaMag = PreuzmiIliNista(konOp);
    auto konekcijaLogD = PreuzmiIliNista(konOp2);
    auto konekcijaLogL = PreuzmiIliNista(konOp3);
    if (!konekcijaMag || !konekcijaLogD || !konekcijaLogL) {
        Loguj("Greska pri pravljenju konekcija:", Critical);
        Loguj("konOp: " + konOp->DajPoruku(), Critical);
        Loguj("konOp2: " + konOp2->DajPoruku(), Critical);
        Loguj("konOp3: " + konOp3->DajPoruku(), Critical);
        return false;
    }
    fdSinMagD.Attach(std::move(konekcijaMag));
    fdSinLogD.Attach(std::move(konekcijaLogD));
    fdSinLogL.Attach(std::move(konekcijaLogL));
    struct Oslobadjanje {
        TDM_PROVERA_BAZE& modul;
        ~Oslobadjanje() { modul.OslobodiKonekcijeRuna(); }
    } oslobadjanje{*this};

    // 2. The local and the replication database must be two databases: replaying the
    // server's log into the server itself would corrupt it. First by the names of the
    // process-wide connections; what the servers report follows at step 4.
    const std::string lokalna = DataModule1->SCL1.Param("database");
    const std::string sinhro = Konekcije->sqlSinhro.Param("database");
    if (lokalna == sinhro) {
        Loguj("Sinhro_SinLog  Lokalna i sinhro baza su iste sto nije dozvoljeno  lokalna=" + lokalna +
                   " sqlSinhro=" + sinhro,
               Info);
        return false;
    }

    // 3. The central database server must answer first.
    if (!CekajPortServera("1.")) return false;

    // 4. The process-wide connections.
    Loguj("TDM_PROVERA_BAZE::NovaSinhro  pre konekcije1", Debug);
    try {
        DataModule1->SCL1.Open();
        Loguj("TDM_PROVERA_BAZE::NovaSinhro  pre konekcije2", Debug);
        Konekcije->sqlSinhro.Open();
        Loguj("TDM_PROVERA_BAZE::NovaSinhro  pre konekcije3", Debug);
        // Where the run writes (the local connections) against where its statements and
        // commands come from, by the database file each server reports having open.
        const std::pair<db::Connection*, db::Connection*> parovi[] = {
            {&DataModule1->SCL1.Connection(), &Konekcije->sqlSinhro.Connection()},
            {&DataModule1->SCL1.Connection(), &fdSinLogD.Connection()},
            {&fdSinLogL.Connection(), &fdSinLogD.Connection()}};
        for (const auto& [lokalnaVeza, sinhroVeza] : parovi) {
            if (!IstaBaza(*lokalnaVeza, *sinhroVeza)) continue;
            Loguj("Sinhro_SinLog  Lokalna i sinhro baza su iste sto nije dozvoljeno  lokalna=" +
                       lokalnaVeza->Parameters().ConnectionString() +
                       " sqlSinhro=" + sinhroVeza->Parameters().ConnectionString(),
                   Info);
            return false;
        }
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  Greska kod konektovanja na bazu : " + e.Message() + " sql1=" + lokalna +
                   " sqlSinhro=" + sinhro,
               Critical);
        return false;
    }

    // 5. The positions.
    db::DataSet& pozicije = fdSinLogL.Query();
    try {
        pozicije.Close();
        pozicije.Open();
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  Neuspelo otvaranje cdsSinLogL  select l.id_read as ID_MAX from SIN_tbl where "
               "l.tabela = 'SIN_LOG' " +
                   e.Message(),
               Critical);
        return false;
    }
    Loguj("TDM_PROVERA_BAZE::NovaSinhro  Otvoren sin_tbl id_max: " + pozicije.FieldByName("ID_MAX").AsString() +
               " idbaze:" + std::to_string(IDBAZE.load()),
           Debug);

    // 6. Queued commands.
    const std::int64_t idCmd = pozicije.FieldByName("ID_CMD").AsInt64();
    if (idCmd < 1) {
        Loguj("Sinhro_SinLog   Ne radi sinhro za komande zbog sin_tbl.id_write = 0 L.TABELA = 'SIN_LOG'", Info);
    } else if (!KomandniKorak(idCmd)) {
        return false;
    }

    // 7. and 8. The replay and the status row.
    const std::int64_t idMax = pozicije.FieldByName("ID_MAX").AsInt64();
    if (idMax < 1) {
        Loguj("Sinhro_SinLog   Ne radi sinhro za podatke zbog sin_tbl.id_read = 0 L.TABELA = 'SIN_LOG'", Info);
        return false;
    }
    return ReprodukujLog(idMax, cxPB);
}

void TDM_PROVERA_BAZE::OslobodiKonekcijeRuna() {
    // Each query on its own: one that fails to let go keeps no other from doing so.
    for (DirectQuery* upit : {&fdSinLogD, &fdSinMagD, &fdSinLogL}) {
        if (!upit->HasConnection()) continue;
        try {
            upit->Release();
        } catch (const platform::Exception& e) {
            Loguj("TDM_PROVERA_BAZE::NovaSinhro  Greska kod oslobadjanja " + upit->Name() + ": " + e.Message(),
                   Critical);
        } catch (const std::exception& e) {
            Loguj("TDM_PROVERA_BAZE::NovaSinhro  Greska kod oslobadjanja " + upit->Name() + ": " + e.what(),
                   Critical);
        }
    }
}
