// Receipts per second of the individual receipt copy: 5,000 unsent regular receipts
// (2 invoice rows and 4 calculation rows each) in the shop's database, copied by the
// real run batch after batch (ten receipts a run, as the loop's step passes) to the
// fake central service, which accepts every receipt, until none is left unsent or
// unconfirmed. Also the copy's peak memory.
// The fair floor (receipt_copy_floor.h) does what the service, the central database and
// a restart can see of each run, as leanly as a client can; its figure is the last
// line, floor/ours. The old floor, printed first, only read the rows with isql-fb and
// POSTed the insert bodies over one kept-alive connection.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "merenje.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/dm_kopi.h"
#include "db/statement.h"
#include "floor_posts.h"
#include "receipt_copy_floor.h"
#include "platform/exception.h"
#include "sinhro/kopiranje_novcano.h"
#include "support/services.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace {

using Clock = std::chrono::steady_clock;
using kopiranje_test::OkruzenjeKopiranja;

std::string Guid(int idz) {
    char tekst[40];
    std::snprintf(tekst, sizeof tekst, "B0000000-0000-4000-8000-%012d", idz);
    return tekst;
}

// The receipts od.. od+broj-1, their invoice rows and their calculation rows, in one
// transaction per table, as a day of a busy shop leaves them.
void Napuni(db::Connection& veza, int od, int broj) {
    db::Statement zaglavlje(
        veza,
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,"
        " FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, DATUM, DATEADDED, DATUMPRAVLJENJA, INVOICENUMBER,"
        " PLACANJE, NAPOMENA, KES, KARTICA, IZNOS, ZAVRSENO, POSLATO, GUID) VALUES (:IDZ, CURRENT_DATE - 1, 'N', 'Y',"
        " 12, 7010, 1, :IDZ, 1, 15, CURRENT_DATE - 1, CURRENT_TIMESTAMP - 1, CURRENT_TIMESTAMP - 1, :BROJ, 'Gotovina',"
        " 'racun sa \"navodnicima\" i / kosom crtom', 1350.49, 0, 1350.49, 1, 0, :GUID)");
    db::Statement faktura(veza, "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (:ID, :IDZ, :BROJ, 'Normal')");
    db::Statement stavka(veza,
                         "INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA,"
                         " CENA, POREZ, OSNOVICA, SIFRA_POREZA, PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (:ID, :IDZ,"
                         " 337.6225, CURRENT_DATE - 1, 12, :ROBA, 2.5, 20, 135.05, 56.27, 281.35, 1, 'Y', 'N')");
    std::vector<db::Params> zaglavlja, fakture, stavke;
    for (int idz = od; idz < od + broj; ++idz) {
        db::Params z;
        z.Set("IDZ", db::Value::Integer(idz));
        z.Set("BROJ", db::Value::Text("AB12CD34-AB12CD34-" + std::to_string(idz)));
        z.Set("GUID", db::Value::Text(Guid(idz)));
        zaglavlja.push_back(std::move(z));
        for (int i = 0; i < 2; ++i) {
            db::Params f;
            f.Set("ID", db::Value::Integer(idz * 2 + i));
            f.Set("IDZ", db::Value::Integer(idz));
            f.Set("BROJ", db::Value::Text("AB12CD34-AB12CD34-" + std::to_string(idz) + "-" + std::to_string(i)));
            fakture.push_back(std::move(f));
        }
        for (int i = 0; i < 4; ++i) {
            db::Params s;
            s.Set("ID", db::Value::Integer(idz * 4 + i));
            s.Set("IDZ", db::Value::Integer(idz));
            s.Set("ROBA", db::Value::Integer(100 + i));
            stavke.push_back(std::move(s));
        }
    }
    zaglavlje.ExecuteArray(zaglavlja);
    faktura.ExecuteArray(fakture);
    stavka.ExecuteArray(stavke);
}

// The time of one run, and whether it sent a full batch.
struct Run {
    double sekundi;
    bool punaSerija;
};

Run JedanRun(OkruzenjeKopiranja& okruzenje) {
    const std::size_t pre = okruzenje.Zahtevi("/sinhro/insert").size();
    const auto pocetak = Clock::now();
    KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false);
    const double sekundi = merenje::Sekunde(pocetak);
    const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
    return Run{sekundi, zahtevi.size() == pre + 1 && kopiranje_test::Grupe(zahtevi.back()).size() == 10};
}

struct NecitljiviRuni {
    double bez;       // a run with no unreadable receipt (median)
    double start;     // the first run after a start, which finds them all
    double izmedju;   // a run between retry hours (median)
    double ponovo;    // the run at the retry hour, which tries them all again
};

// 20,000 waiting receipts; then 1,000 of them unreadable, older than the rest (their
// calculation rows hold a quantity of 0 under a computed unit price).
NecitljiviRuni NecitljiviSlucaj() {
    const int cekaju = 20000;
    const int necitljivih = 1000;
    const int uzorak = 5;
    OkruzenjeKopiranja okruzenje("Critical");
    Napuni(okruzenje.VezaLokalna(), 1, cekaju);
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE JQ_OBRACUN ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)");
    okruzenje.shop.Service().State().SetVerdict("*", "\"\"");
    NecitljiviRacuni::Trenutak sat{};
    const auto naSatu = [&sat] { dmKopi->SatNecitljivih = [&sat] { return sat; }; };
    naSatu();
    const auto medijana = [&](const char* opis) {
        std::vector<double> vremena;
        for (int i = 0; i < uzorak; ++i) {
            sat += std::chrono::minutes(5);
            const Run run = JedanRun(okruzenje);
            if (!run.punaSerija) throw std::runtime_error(std::string(opis) + ": a run sent less than ten receipts");
            vremena.push_back(run.sekundi);
        }
        return merenje::Medijana(vremena);
    };
    NecitljiviRuni runi{};
    runi.bez = medijana("no unreadable receipts");

    const std::string poslednji = std::to_string(cekaju - necitljivih);
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET DATUMDPO = CURRENT_DATE - 2 WHERE IDZ > " + poslednji);
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE JQ_OBRACUN SET KOLICINA = 0 WHERE IDZG > " + poslednji);
    okruzenje.PonovoPokreni();
    naSatu();
    const Run start = JedanRun(okruzenje);
    if (!start.punaSerija) throw std::runtime_error("the start run sent less than ten receipts");
    runi.start = start.sekundi;
    runi.izmedju = medijana("between retry hours");
    sat += NecitljiviRacuni::kPonovniPokusaj;
    const Run ponovo = JedanRun(okruzenje);
    if (!ponovo.punaSerija) throw std::runtime_error("the retry-hour run sent less than ten receipts");
    runi.ponovo = ponovo.sekundi;
    return runi;
}

}  // namespace

int main() {
    try {
        const NecitljiviRuni necitljivi = NecitljiviSlucaj();
        const int broj = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_RECEIPTS", 5000);
        OkruzenjeKopiranja okruzenje("Critical");
        Napuni(okruzenje.VezaLokalna(), 1, broj);
        for (int idz = 1; idz <= broj; ++idz) okruzenje.shop.Service().State().SetVerdict(Guid(idz), "\"\"");

        // Done when a run has nothing to ask about and nothing to send: the service then
        // hears nothing from it. Counting what is left after every run instead would add a
        // count of the copy's own to each run.
        std::atomic<int> zahteva{0};
        okruzenje.shop.Service().OnRequest([&zahteva](const fakes::RecordedRequest&) { ++zahteva; });
        int runova = 0;
        int pre = 0;
        const auto pocetak = Clock::now();
        do {
            pre = zahteva.load();
            if (!KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false)) throw std::runtime_error("a run of the copy failed");
            ++runova;
        } while (zahteva.load() != pre);
        const double nase = merenje::Sekunde(pocetak);
        rusage upotreba{};
        getrusage(RUSAGE_SELF, &upotreba);

        const auto svePotvrdjeno = [&] {
            const auto potvrdjeno =
                okruzenje.Kolona(okruzenje.VezaLokalna(), "SELECT COUNT(*) FROM MP_FISK_Z WHERE POSLATO = 1");
            if (potvrdjeno == std::vector<std::string>{std::to_string(broj)}) return true;
            std::fprintf(stderr, "receipt-copy: %s of %d receipts confirmed\n",
                         potvrdjeno.empty() ? "none" : potvrdjeno[0].c_str(), broj);
            return false;
        };
        if (!svePotvrdjeno()) return 1;

        // What the run must do besides its own work: open the private connections module
        // that every run opens again (measured on a sample).
        const int uzorak = 20;
        const auto modul = Clock::now();
        for (int i = 0; i < uzorak; ++i) TKonekcije privatne(VlasnikModula::Kreator);
        const double privatneKonekcije = merenje::Sekunde(modul) / uzorak * runova;

        const std::vector<std::string> tela = okruzenje.Zahtevi("/sinhro/insert");
        const auto izbor = Clock::now();
        okruzenje.shop.Local().RunSql("SELECT * FROM MP_FISK_Z; SELECT * FROM INVOICE; SELECT * FROM JQ_OBRACUN;");
        const double isql = merenje::Sekunde(izbor);
        std::vector<bench::FloorRequest> zahtevi;
        for (const std::string& telo : tela) zahtevi.push_back({"/sinhro/insert", telo});
        const double post = bench::PostFloor(okruzenje.shop.Service().BaseAddress(), zahtevi);
        const double staroDno = isql + post;

        // The fair floor over the same receipts, sent anew: the versions that the copy
        // left behind are cleared first, so that the floor finds the table as the copy did.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET POSLATO = 0");
        okruzenje.Kolona(okruzenje.VezaLokalna(), "SELECT COUNT(*) FROM MP_FISK_Z");
        bench::ReceiptCopyFloor dno;
        dno.local = okruzenje.shop.Local().ConnectionString();
        dno.central = okruzenje.shop.Central().ConnectionString();
        dno.user = test_support::Services().fbUser;
        dno.password = test_support::Services().fbPassword;
        dno.service = okruzenje.shop.Service().BaseAddress();
        dno.checks = okruzenje.Zahtevi("/sinhro/provera");
        dno.inserts = tela;
        const bench::ReceiptCopyFloorTimes koraci = bench::ReceiptCopyFloorSeconds(dno);
        const double pod = koraci.total;
        if (!svePotvrdjeno()) return 1;

        std::printf("receipts: %d in %d runs, %zu requests\n", broj, runova, tela.size());
        std::printf("old floor (isql-fb %.2f s, POSTs %.2f s): %.0f receipts/s\n", isql, post, broj / staroDno);
        std::printf("fair floor: %.0f receipts/s (%.1f s, %.1f ms a run)\n", broj / pod, pod, pod * 1000 / runova);
        const auto poRunu = [&](double sekundi) { return sekundi * 1000 / koraci.runs; };
        std::printf("fair floor per run (ms): waiting list %.2f, provera %.2f, verdicts %.2f, count %.2f, SIN_MAG %.2f, "
                    "batch and rows %.2f, insert %.2f, marking %.2f\n",
                    poRunu(koraci.waiting), poRunu(koraci.check), poRunu(koraci.verdicts), poRunu(koraci.count),
                    poRunu(koraci.shopRow), poRunu(koraci.batch), poRunu(koraci.insert), poRunu(koraci.sent));
        std::printf("receipt copy: %.0f receipts/s (%.1f s, %.1f ms a run, of which about %.1f s open the runs' private "
                    "connections)\n",
                    broj / nase, nase, nase * 1000 / runova, privatneKonekcije);
        std::printf("receipt copy peak memory: %.1f MB\n", static_cast<double>(upotreba.ru_maxrss) / 1024.0);
        std::printf("unreadable receipts, 1,000 of 20,000 waiting, a run (ms): with none %.1f, at start %.1f, between "
                    "retry hours %.1f, at the retry hour %.1f\n",
                    necitljivi.bez * 1000, necitljivi.start * 1000, necitljivi.izmedju * 1000, necitljivi.ponovo * 1000);
        std::printf("receipt-copy-unreadable ratio: %.2f\n", necitljivi.bez / necitljivi.izmedju);
        std::printf("receipt-copy-reads ratio: %.2f\n", staroDno / nase);
        std::printf("receipt-copy ratio: %.2f\n", pod / nase);
        return 0;
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "receipt-copy: %s\n", e.Message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "receipt-copy: %s\n", e.what());
    }
    return 1;
}
