// Receipts per second of a day's upload: one day of 2,000 paid receipts (5 items and 2
// payments each) in the shop's database, sent by the real day upload (marking, sending
// log, stock refresh, customer checks, rows, payment postings, one insert request and
// the marking after it) to the fake central service. Also the upload's peak memory.
//
// Two floors, each as floor time over ours: first the old one, isql-fb selecting the
// same day's rows plus one client POSTing every request body the upload sent over one
// kept-alive connection ("day-upload-reads"); then, last, the fair one (day_floor.h):
// the leanest client doing all the work the upload makes visible, the same writes,
// key draws and requests, on the same databases, with the receipts set back to unsent
// first.
//
// The fake service runs in this process. Its reading of a body builds a tree several
// times the body's size, so the insert request is answered as the service answers it,
// "{}", without being read: the peak memory then holds the upload's own and the fake's
// recorded copies of the bodies, not the fake's tree of the day, and neither side's
// time holds the fake's parse of the day.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "merenje.h"
#include "datamodules/daljinska/daljinska.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "day_floor.h"
#include "db/statement.h"
#include "fakes/central_service.h"
#include "fakes/json_tree.h"
#include "floor_posts.h"
#include "platform/exception.h"
#include "platform/places.h"
#include "support/services.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace {

using Clock = std::chrono::steady_clock;
using kopiranje_test::OkruzenjeKopiranja;

constexpr int kStavki = 5;
constexpr int kMagacin = 12;
// The articles whose stock the service returns: the bread and the milk.
constexpr int kSaLagerom[] = {101, 102};

// Yesterday's receipts: a bread and a milk line whose stock is kept, three service
// lines, paid in cash and by card; every article has stock enough.
void Napuni(OkruzenjeKopiranja& okruzenje, int broj) {
    db::Connection& veza = okruzenje.VezaLokalna();
    okruzenje.Izvrsi(veza, "UPDATE TLOKACIJA SET KOLICINA = 1000000");
    db::Statement zaglavlje(
        veza,
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,"
        " FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, PLACANJE, KES, KARTICA, CEK, VIRMAN, IZNOS,"
        " POSLATO) VALUES (:IDZ, CURRENT_DATE - 1, CURRENT_DATE - 1, 'N', 'Y', 12, 7010, 1, :IDZ, 1, :IDZ, :BROJ,"
        " 'Gotovina', 50, 25.5, 0, 0, 75.5, 1)");
    db::Statement faktura(veza,
                          "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (:IDZ, :IDZ, :BROJ, 'Normal')");
    db::Statement stavka(veza,
                         "INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA,"
                         " CENA, POREZ, OSNOVICA, SIFRA_POREZA, PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (:ID, :IDZ, 15.1,"
                         " CURRENT_DATE - 1, 12, :ROBA, 1, 20, 15.1, 2.52, 12.58, 1, 'Y', 'P')");
    std::vector<db::Params> zaglavlja, stavke;
    for (int idz = 1; idz <= broj; ++idz) {
        db::Params z;
        z.Set("IDZ", db::Value::Integer(idz));
        z.Set("BROJ", db::Value::Text("AB12CD34-AB12CD34-" + std::to_string(idz)));
        zaglavlja.push_back(std::move(z));
        for (int i = 0; i < kStavki; ++i) {
            db::Params s;
            s.Set("ID", db::Value::Integer(idz * kStavki + i));
            s.Set("IDZ", db::Value::Integer(idz));
            s.Set("ROBA", db::Value::Integer(i < 2 ? 101 + i : 103));
            stavke.push_back(std::move(s));
        }
    }
    zaglavlje.ExecuteArray(zaglavlja);
    faktura.ExecuteArray(zaglavlja);
    stavka.ExecuteArray(stavke);
}

// The upload's modules as the program's start-up makes them, over the shop's
// databases, and the installation's identity in a base folder of its own.
class ModuliSlanja {
public:
    explicit ModuliSlanja(const OkruzenjeKopiranja& okruzenje) {
        const std::string bazni = okruzenje.shop.Root() + "/bazni";
        std::filesystem::create_directories(bazni + "/podesavanje");
        std::ofstream(bazni + "/podesavanje/settings.ini") << "[Generalno]\nGUID={7A1C0E52-9B3D-4F6A-8E21-3C5D7F9B1A24}\n";
        std::ofstream(bazni + "/Pelorin");
        platform::SetProgramArguments({"--" + bazni});
        DM_osnovni = std::make_unique<TDM_osnovni>(VlasnikModula::Aplikacija);
        DM_dnevni_pazarAPI = std::make_unique<TDM_dnevni_pazarAPI>(VlasnikModula::Aplikacija);
        dm_slanje_prodajeAPI = std::make_unique<Tdm_slanje_prodajeAPI>(VlasnikModula::Aplikacija);
        dmIzvod = std::make_unique<TdmIzvod>(VlasnikModula::Aplikacija);
        DMDaljinska = std::make_unique<TDMDaljinska>(VlasnikModula::Aplikacija);
    }
    ~ModuliSlanja() {
        DMDaljinska.reset();
        dmIzvod.reset();
        dm_slanje_prodajeAPI.reset();
        DM_dnevni_pazarAPI.reset();
        DM_osnovni.reset();
        platform::SetProgramArguments({});
    }
    ModuliSlanja(const ModuliSlanja&) = delete;
    ModuliSlanja& operator=(const ModuliSlanja&) = delete;
};

}  // namespace

int main() {
    try {
        const int broj = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_RECEIPTS", 2000);
        OkruzenjeKopiranja okruzenje("Critical");
        Napuni(okruzenje, broj);
        okruzenje.shop.Service().SetReply("/sinhro/insert", fakes::Reply::Body("{}"));
        const platform::DateTime dan(platform::DateTime::Today().Days() - 1);
        std::vector<std::string> upisiLagera;
        for (const int roba : kSaLagerom) {
            const std::string kljuc = "\"SIFRA_MAGACINA\": " + std::to_string(kMagacin) + ", \"SIFRA_ROBE\": " +
                                      std::to_string(roba) + ", \"GODINA\": " + std::to_string(dan.Year());
            okruzenje.shop.Service().State().SetStock(*fakes::ParseJson("{" + kljuc + ", \"KOLICINA\": 1000000}"));
            upisiLagera.push_back("UPDATE TLOKACIJA SET \"KOLICINA\" = 1000000 WHERE \"SIFRA_MAGACINA\" = " +
                                  std::to_string(kMagacin) + " AND \"SIFRA_ROBE\" = " + std::to_string(roba) +
                                  " AND \"GODINA\" = " + std::to_string(dan.Year()));
        }
        ModuliSlanja moduli(okruzenje);

        const auto pocetak = Clock::now();
        const bool poslato = dm_slanje_prodajeAPI->PosaljiPodatkeInterno(kMagacin, dan);
        const double nase = merenje::Sekunde(pocetak);
        rusage upotreba{};
        getrusage(RUSAGE_SELF, &upotreba);

        const auto oznaceno = okruzenje.Kolona(okruzenje.VezaLokalna(),
                                               "SELECT COUNT(*) FROM MP_FISK_Z WHERE POSLATOUKNJIGOVODSTVO = 'D'");
        if (!poslato || oznaceno != std::vector<std::string>{std::to_string(broj)}) {
            std::fprintf(stderr, "day-upload: the day was not sent whole (%s of %d receipts marked)\n",
                         oznaceno.empty() ? "none" : oznaceno[0].c_str(), broj);
            return 1;
        }

        const std::vector<fakes::RecordedRequest> zahtevi = okruzenje.shop.Service().Requests();
        std::size_t bajtova = 0;
        for (const auto& zahtev : zahtevi) bajtova += zahtev.body.size();
        const auto izbor = Clock::now();
        okruzenje.shop.Local().RunSql(
            "SELECT * FROM MP_FISK_Z WHERE DATUMDPO = CURRENT_DATE - 1;"
            " SELECT I.* FROM INVOICE I JOIN MP_FISK_Z Z ON Z.IDZ = I.IDZ WHERE Z.DATUMDPO = CURRENT_DATE - 1;"
            " SELECT * FROM JQ_OBRACUN WHERE DATUM = CURRENT_DATE - 1;");
        const double isql = merenje::Sekunde(izbor);
        std::vector<bench::FloorRequest> snimljeni;
        for (const fakes::RecordedRequest& zahtev : zahtevi) snimljeni.push_back({zahtev.path, zahtev.body});
        const double post = bench::PostFloor(okruzenje.shop.Service().BaseAddress(), snimljeni);
        const double pod = isql + post;

        // The fair floor sends the day again: its receipts back to unsent first.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'N', GUID_SLANJA = NULL");
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE JQ_OBRACUN SET POSLATOUKNJIGOVODSTVO = 'P'");
        const auto& usluge = test_support::Services();
        bench::DayFloorWork posao;
        posao.user = usluge.fbUser;
        posao.password = usluge.fbPassword;
        posao.local = okruzenje.shop.Local().ConnectionString();
        posao.central = okruzenje.shop.Central().ConnectionString();
        posao.address = okruzenje.shop.Service().BaseAddress();
        posao.warehouse = kMagacin;
        posao.batchGuid = "F100F100-0000-4000-8000-00000000F100";
        posao.receipts = broj;
        // A receipt's draws: on the central database its header's key and its items'; on
        // the local one the bread's stock batch, the two payments and the posting's four.
        posao.centralDraws.push_back("EXECUTE PROCEDURE SP_GEN_TBLNOVCANO_ID");
        posao.centralDraws.insert(posao.centralDraws.end(), kStavki, "EXECUTE PROCEDURE SP_GEN_TBLPROMENE_ID");
        posao.localDraws = {"EXECUTE PROCEDURE SP_GEN_TBLPROMENA_SARZE",    "EXECUTE PROCEDURE SP_GEN_TBLNOV_PLACANJE_ID",
                            "EXECUTE PROCEDURE SP_GEN_TBLNOV_PLACANJE_ID", "EXECUTE PROCEDURE SP_GEN_TBLNOVCANO_ID",
                            "EXECUTE PROCEDURE SP_GEN_TBLIZVODI_ID",       "EXECUTE PROCEDURE SP_GEN_TBLIZVODRASPOD_ID",
                            "EXECUTE PROCEDURE SP_GEN_TBLIZVODRASPOD_ID"};
        posao.requests = snimljeni;
        posao.stockWrites = upisiLagera;
        const double fer = bench::DayFloorSeconds(posao);
        const auto poFloru = okruzenje.Kolona(okruzenje.VezaLokalna(),
                                              "SELECT COUNT(*) FROM MP_FISK_Z WHERE POSLATOUKNJIGOVODSTVO = 'D'");
        if (poFloru != std::vector<std::string>{std::to_string(broj)}) {
            std::fprintf(stderr, "day-upload: the fair floor did not mark the day whole\n");
            return 1;
        }

        std::printf("receipts: %d (%d items, 2 payments each), %zu requests, %zu bytes\n", broj, kStavki,
                    zahtevi.size(), bajtova);
        std::printf("old floor (isql-fb %.2f s, POSTs %.2f s): %.0f receipts/s\n", isql, post, broj / pod);
        std::printf("fair floor: %.0f receipts/s (%.2f s)\n", broj / fer, fer);
        std::printf("day upload: %.0f receipts/s (%.1f s)\n", broj / nase, nase);
        std::printf("day upload peak memory: %.1f MB\n", static_cast<double>(upotreba.ru_maxrss) / 1024.0);
        std::printf("day-upload-reads ratio: %.2f\n", pod / nase);
        std::printf("day-upload ratio: %.2f\n", fer / nase);
        return 0;
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "day-upload: %s\n", e.Message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "day-upload: %s\n", e.what());
    }
    return 1;
}
