// The replication status query: whether replication can run, the shop's database id
// and read position, how many server statements wait for it (at most 500) and how far
// the server's log reaches. It replays and writes nothing.
#include <memory>
#include <string>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/provera_baze/dm_provera_baze_sinhro_restart.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "platform/caught_error.h"

namespace {

using Mapa = std::map<std::string, std::string>;

void Restartuj(const std::string& prvaLinija, const std::string& oznaka) {
    Loguj(prvaLinija, Critical);
    PokreniRestartSkriptu(oznaka);
}

}  // namespace

std::map<std::string, std::string> TDM_PROVERA_BAZE::Stanje() {
    // Waits for a replication run to end: both use the module's queries. A run never
    // waits for the main thread, so a status query there cannot block a run for good.
    auto brava = Zakljucaj();
    Mapa rezultat;
    try {
        const std::string lokalna = DataModule1->SCL1.Param("database");
        const std::string sinhro = Konekcije->sqlSinhro.Param("database");
        if (lokalna == sinhro) {
            const std::string poruka = "Sinhro_SinLog  Lokalna i sinhro baza su iste sto nije dozvoljeno  lokalna=" +
                                       lokalna + " sqlSinhro=" + sinhro;
            Loguj(poruka, Critical);
            rezultat["greska"] = poruka;
            return rezultat;
        }
        if (!CekajPortServera("2.")) {
            rezultat["greska"] = "Nema konekcije vise od 30 sekundi, odustajem.";
            return rezultat;
        }
        try {
            DataModule1->SCL1.Open();
            Konekcije->sqlSinhro.Open();
        } catch (const platform::Exception& e) {
            const std::string poruka = "Sinhro_SinLog  Greska kod konektovanja na bazu : " + e.Message() +
                                       " sql1=" + lokalna + " sqlSinhro=" + sinhro;
            Loguj(poruka, Critical);
            rezultat["greska"] = poruka;
            return rezultat;
        }

        try {
            const auto konekcijaL = Helper->DajKonekciju(false);
            // A failed holder throws a standard error with its message here.
            fdSinLogL.Attach(Preuzmi(konekcijaL));
            db::DataSet& pozicije = fdSinLogL.Query();
            pozicije.Close();
            pozicije.Open();
            rezultat["id_baze"] = std::to_string(IDBAZE.load());
            const std::string idMax = pozicije.FieldByName("id_max").AsString();
            rezultat["id_max"] = idMax;
            Loguj("TDM_PROVERA_BAZE::Stanje()1 id_max: " + idMax + " idbaze:" + std::to_string(IDBAZE.load()), Debug);
            const std::int64_t pozicija = pozicije.FieldByName("id_max").AsInt64();

            int zaPrebacivanje = 0;
            const auto konekcijaD = Helper->DajKonekciju(true);
            if (konekcijaD->DajUspeh()) {
                fdSinLogD.Attach(Preuzmi(konekcijaD));
                db::DataSet& paket = fdSinLogD.Query();
                paket.Close();
                paket.ParamByName("ID").SetAsInt64(pozicija);
                paket.ParamByName("IDB").SetAsInteger(IDBAZE.load());
                paket.Open();
                zaPrebacivanje = paket.RecordCount();
            }
            Loguj("TDM_PROVERA_BAZE::Stanje()2 za_prebacivanje: " + std::to_string(zaPrebacivanje), Debug);
            rezultat["za_prebacivanje"] = std::to_string(zaPrebacivanje);
            rezultat["MaxSinhro"] = std::to_string(MaxSinhroDaljinska(pozicija));
        } catch (...) {
            const platform::CaughtError greska = platform::DescribeCurrentError();
            const std::string tekst = "fdSinLogL->Open() Restartujem pKolvira sa Sinhro.bat greska";
            const std::string broj = std::to_string(static_cast<int>(greska.kind) + 1);
            Restartuj(greska.Described(tekst + "1: ", tekst + "2: ", tekst + "3"), broj + ".");
        }
    } catch (...) {
        Loguj("TDM_PROVERA_BAZE::Stanje() greska1", Critical);
    }

    // Each query that holds a connection lets it go, whatever the other does.
    for (DirectQuery* upit : {&fdSinLogL, &fdSinLogD}) {
        if (!upit->HasConnection()) continue;
        try {
            upit->Release();
        } catch (...) {
            Loguj("fdSinLogL->Close() greska1", Critical);
        }
    }
    return rezultat;
}
