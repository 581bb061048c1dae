// Receipts that the shop's own database cannot read, at any number: readable receipts
// keep every place of a batch, at start and at the retry hour; a lost local connection
// is no receipt's fault; only receipts still waiting are counted. Against the real
// local and central databases and the fake service.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "db/connection.h"
#include "support/fixture_connection.h"
#include "support/sinhro/pokretanje_kopije.h"

namespace kopiranje_test {
namespace {

// Unreadable receipts 1000.. are older than every readable one, readable ones 2000..
// are older than those added later, 3000... Each case may run the copy once before
// (remembering the unreadable ones it finds and sending what it can), change the shop,
// add readable receipts and move the clock; then the run looked at sends the oldest
// readable receipts, at most ten, and counts only the unreadable ones still waiting.
// Each case is a test of its own, for both kinds of receipt: together they take longer
// than a busy machine gives one test.
struct SlucajCitljivih {
    const char* opis;
    int necitljivih;
    int citljivihPre;               // readable receipts waiting before the first run
    bool prviRun;                   // a run before the one looked at
    std::vector<std::string> izmene;  // at the shop after the first run; %Z: the header table
    int citljivihPosle;             // readable receipts added after the first run
    int minuta;                     // the clock moves before the run looked at
    std::vector<std::string> poslati;
    int cekaju;
};
const SlucajCitljivih slucajeviCitljivih[] = {
    {"25 unreadable older than 3 readable at start", 25, 0, false, {}, 3, 0, Guidovi(3000, 3), 25},
    {"25 unreadable and 10 readable at start", 25, 0, false, {}, 10, 0, Guidovi(3000, 10), 25},
    {"11 due unreadable and 3 readable at the retry hour", 11, 0, true, {}, 3, 60, Guidovi(3000, 3), 11},
    {"25 due unreadable and 10 readable at the retry hour", 25, 0, true, {}, 10, 60, Guidovi(3000, 10), 25},
    {"an unreadable receipt deleted while more than ten wait",
     3, 25, true, {"DELETE FROM %Z WHERE IDZ = 1001"}, 0, 10, Guidovi(2010, 10), 2},
    {"an unreadable receipt marked by another program while more than ten wait",
     3, 25, true, {"UPDATE %Z SET POSLATO = 1 WHERE IDZ = 1000"}, 0, 10, Guidovi(2010, 10), 2},
    {"an unreadable receipt refused by the service, waiting behind more than ten readable ones",
     3, 25, true, {"UPDATE %Z SET POSLATO = -1 WHERE IDZ = 1000"}, 0, 10, Guidovi(2010, 10), 3},
};

void PrintTo(const SlucajCitljivih& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class CitljiviNaMestu : public ::testing::TestWithParam<std::tuple<SlucajCitljivih, bool>> {};

TEST_P(CitljiviNaMestu, ReadableReceiptsKeepTheirPlacesAtStartAndAtTheRetryHourAndOnlyWaitingUnreadableOnesAreCounted) {
    const SlucajCitljivih& slucaj = std::get<0>(GetParam());
    const bool obrisani = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
    OkruzenjeKopiranja okruzenje;
    NecitljiviRacuni::Trenutak sat{};
    dmKopi->SatNecitljivih = [&sat] { return sat; };
    const Kvar kvar{okruzenje, obrisani};
    kvar.Uvedi();
    okruzenje.Dodaj(Niz(1000, slucaj.necitljivih, 200), obrisani);
    kvar.Pokvari(1000, slucaj.necitljivih);
    okruzenje.Dodaj(Niz(2000, slucaj.citljivihPre, 100), obrisani);
    if (slucaj.prviRun) {
        EXPECT_FALSE(Kopiraj(okruzenje, obrisani).uspela);
    }
    for (std::string sql : slucaj.izmene) {
        sql.replace(sql.find("%Z"), 2, obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z");
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), sql);
    }
    okruzenje.Dodaj(Niz(3000, slucaj.citljivihPosle, 1), obrisani);
    sat += std::chrono::minutes(slucaj.minuta);

    const Kopija kopija = Kopiraj(okruzenje, obrisani);
    EXPECT_FALSE(kopija.uspela);
    EXPECT_EQ(kopija.grupe, slucaj.poslati);
    for (const std::string& guid : slucaj.poslati) {
        EXPECT_EQ(okruzenje.Poslato(std::stoi(guid.substr(2)), obrisani), "2") << guid;
    }
    EXPECT_EQ(Broj(kopija.linije, Zbir(obrisani)), 1u);
    EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), LinijaZbira(obrisani, slucaj.cekaju)), 1);
}

INSTANTIATE_TEST_SUITE_P(Necitljivi, CitljiviNaMestu,
                         ::testing::Combine(::testing::ValuesIn(slucajeviCitljivih), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<CitljiviNaMestu::ParamType>& slucaj) {
                             return NazivSlucaja(std::get<0>(slucaj.param).opis, std::get<1>(slucaj.param));
                         });

// A point-of-sale update left a thousand unreadable receipts, older than any other,
// while the shop keeps selling: two new receipts wait at every five-minute run. Each
// run sends them; the start names every unreadable receipt once; one the shop
// corrects goes at its next try, an hour after the start.
TEST(Necitljivi, AThousandUnreadableReceiptsHoldBackNoReadableOneAndACorrectedOneGoesAtItsNextTry) {
    OkruzenjeKopiranja okruzenje;
    NecitljiviRacuni::Trenutak sat{};
    dmKopi->SatNecitljivih = [&sat] { return sat; };
    const Kvar kvar{okruzenje, false};
    kvar.Uvedi();
    const int necitljivih = 1000;
    okruzenje.Dodaj(Niz(10000, necitljivih, 300));
    kvar.Pokvari(10000, necitljivih);

    for (int run = 0; run <= 12; ++run) {
        SCOPED_TRACE("the run at minute " + std::to_string(run * 5));
        const int novi = 20000 + 2 * run;
        okruzenje.Dodaj(Niz(novi, 2, 1));
        if (run == 1) kvar.Popravi(10500, 1);
        sat = NecitljiviRacuni::Trenutak{} + std::chrono::minutes(run * 5);

        const Kopija kopija = Kopiraj(okruzenje, false);
        std::vector<std::string> poslati = Guidovi(novi, 2);
        if (run == 12) poslati.insert(poslati.begin(), "G-10500");
        EXPECT_FALSE(kopija.uspela);
        EXPECT_EQ(kopija.grupe, poslati);
        EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), run == 0 ? static_cast<std::size_t>(necitljivih) : 0u);
        EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(),
                             LinijaZbira(false, run == 12 ? necitljivih - 1 : necitljivih)),
                  1);
    }
    EXPECT_EQ(okruzenje.Poslato(10500), "2");
    EXPECT_EQ(okruzenje.Poslato(10499), "0");
}

// At the retry hour ten due unreadable receipts fill the run's first group; while they
// are tried, the shop's other program marks, empties or deletes a readable receipt that
// the run read before. The next group leaves it out: it is neither sent nor marked again.
TEST(Necitljivi, AReceiptThatLeftTheQueueWhileEarlierGroupsWereBuiltIsNotSentAgain) {
    struct Slucaj {
        const char* opis;
        const char* izmena;  // %Z: the header table
        const char* poslato;  // the receipt's POSLATO after the run
    };
    const Slucaj slucajevi[] = {
        {"marked sent by another program", "UPDATE %Z SET POSLATO = 1 WHERE IDZ = 3001", "1"},
        {"no longer to be sent", "UPDATE %Z SET POSLATO = NULL WHERE IDZ = 3001", "<null>"},
        {"deleted", "DELETE FROM %Z WHERE IDZ = 3001", ""},
    };
    for (const bool obrisani : {false, true}) {
        for (const Slucaj& slucaj : slucajevi) {
            SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
            SaZapamcenim prodavnica(obrisani, 1000, 11, 200);
            OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
            okruzenje.Dodaj(Niz(3000, 3, 1), obrisani);
            prodavnica.sat += std::chrono::minutes(60);

            std::string izmena = slucaj.izmena;
            izmena.replace(izmena.find("%Z"), 2, obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z");
            Kuka kuka;
            kuka.naPoziciji = [&](int pozicija) {
                if (pozicija == 1) okruzenje.Izvrsi(okruzenje.VezaLokalna(), izmena);
            };
            const Kopija kopija = KopirajSaKukom(okruzenje, obrisani, kuka);
            EXPECT_FALSE(kopija.uspela);
            EXPECT_EQ(kopija.grupe, (std::vector<std::string>{"G-3000", "G-3002"}));
            EXPECT_EQ(okruzenje.Poslato(3001, obrisani), slucaj.poslato);
            EXPECT_EQ(okruzenje.Poslato(3002, obrisani), "2");
            EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), LinijaZbira(obrisani, 11)), 1);
        }
    }
}

// The shop's database ends the copy's attachment at another read than a receipt's rows:
// before the request's batch query, or before the queue is read to its end after the
// request was built (an unreadable receipt remembered by the run before waits behind
// twenty readable ones). The run fails and remembers nothing new; the next run attaches
// anew and sends.
TEST(Necitljivi, ALocalConnectionLostAtAQueueReadFailsOnlyThatRunAndNothingIsRememberedForIt) {
    struct Slucaj {
        const char* opis;
        bool predZahtevom;  // lost before the request's batch query, else before the last queue read
    };
    const Slucaj slucajevi[] = {
        {"lost before the request's batch query", true},
        {"lost before the queue is read to its end", false},
    };
    for (const bool obrisani : {false, true}) {
        for (const Slucaj& slucaj : slucajevi) {
            SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
            SaZapamcenim prodavnica(obrisani, 1000, 1, 1);
            OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
            okruzenje.Dodaj(Niz(2000, 20, 100), obrisani);
            prodavnica.sat += std::chrono::minutes(10);

            const auto prekini = [&] {
                const std::int64_t veza = dmKopi->cdsZL.GetConnection().AttachmentId();
                okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                                 "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(veza));
            };
            Kuka kuka;
            if (slucaj.predZahtevom) kuka.naMaksimumu = prekini;
            else
                kuka.naPoziciji = [&](int pozicija) {
                    if (pozicija == 10) prekini();
                };
            const Kopija kopija = KopirajSaKukom(okruzenje, obrisani, kuka);
            EXPECT_FALSE(kopija.uspela);
            EXPECT_TRUE(kopija.grupe.empty());
            EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), 0u);
            EXPECT_EQ(Broj(kopija.linije, "Critical - Neuspeh pri slanju racuna na Pelorin API: "), 1u);

            const Kopija sledeca = Kopiraj(okruzenje, obrisani);
            EXPECT_FALSE(sledeca.uspela);
            EXPECT_EQ(sledeca.grupe, Guidovi(2000, 10));
            EXPECT_EQ(Broj(sledeca.linije, kLinijaKvara), 0u);
            EXPECT_EQ(std::count(sledeca.linije.begin(), sledeca.linije.end(), LinijaZbira(obrisani, 1)), 1);
        }
    }
}

// The shop's database ends the copy's attachment while the batch's rows are read (a
// computed column keeps the server busy on them until the test ends the attachment
// from a connection of its own): the run fails, and no receipt is taken for unreadable.
TEST(Necitljivi, ALocalConnectionLostWhileTheBatchIsReadFailsTheRunAndNoReceiptIsRememberedAsUnreadable) {
    for (const bool obrisani : {false, true}) {
        SCOPED_TRACE(obrisani ? "deleted receipts" : "regular receipts");
        OkruzenjeKopiranja okruzenje;
        const std::string zaglavlje = obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z";
        okruzenje.Dodaj(Niz(400, 3, 1), obrisani);
        okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                         "CREATE OR ALTER FUNCTION SPORO (N INTEGER) RETURNS INTEGER AS "
                         "DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000000) DO I = I + 1; RETURN N; END");
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE " + zaglavlje + " ADD SPOR COMPUTED BY (SPORO(IDZ))");

        std::thread prekid([&] {
            db::Connection nadzor(test_support::ConnectionParamsFor(okruzenje.shop.Local()));
            const std::string cita = "SELECT MIN(MON$ATTACHMENT_ID) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                     "MON$SQL_TEXT STARTING WITH 'SELECT * FROM " + zaglavlje + " WHERE IDZ'";
            const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(25);
            std::string veza;
            while ((veza = okruzenje.Vrednost(nadzor, cita)) == "<null>" && std::chrono::steady_clock::now() < rok)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (veza != "<null>")
                okruzenje.Izvrsi(nadzor, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + veza);
        });
        const Kopija kopija = Kopiraj(okruzenje, obrisani);
        prekid.join();

        EXPECT_FALSE(kopija.uspela);
        EXPECT_TRUE(kopija.grupe.empty());
        EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), 0u);
        EXPECT_EQ(Broj(kopija.linije, Zbir(obrisani)), 0u);
        EXPECT_EQ(Broj(kopija.linije, "Critical - Neuspeh pri slanju racuna na Pelorin API: "), 1u);
        for (int idz = 400; idz < 403; ++idz) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "0") << idz;

        // The next run attaches anew and sends all three at once: none waits for a retry.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE " + zaglavlje + " DROP SPOR");
        const Kopija sledeca = Kopiraj(okruzenje, obrisani);
        EXPECT_TRUE(sledeca.uspela);
        EXPECT_EQ(sledeca.grupe, Guidovi(400, 3));
    }
}

// The shop's database ends the copy's attachment once, as a server restart would, after
// the run has found an unreadable receipt (1000, which makes it read its batch one
// receipt at a time) and built the groups of eight readable ones, just before it reads
// the ninth. When the database answers again, the building ends there and the eight go;
// the run fails, and no readable receipt is taken for unreadable, so the next run sends
// the rest. When it cannot be reached, nothing is sent or marked, and the next run sends
// them all.
TEST(Necitljivi, ALocalConnectionLostOnceAfterGroupsWereBuiltLetsThemGoWhenTheDatabaseAnswersAndBrandsNoReadableOne) {
    struct Slucaj {
        const char* opis;
        bool dostupna;  // the local database can be reached again after the loss
        std::vector<std::string> poslati;
        std::vector<std::string> sledeca;  // sent by the next run
    };
    const Slucaj slucajevi[] = {
        {"the database answers again", true, Guidovi(2000, 8), Guidovi(2008, 4)},
        {"the database cannot be reached", false, {}, Guidovi(2000, 10)},
    };
    for (const bool obrisani : {false, true}) {
        for (const Slucaj& slucaj : slucajevi) {
            SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
            SaZapamcenim prodavnica(obrisani, 0, 0, 0);
            OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
            const Kvar kvar{okruzenje, obrisani};
            kvar.Uvedi();
            okruzenje.Dodaj(Niz(1000, 1, 30), obrisani);
            kvar.Pokvari(1000, 1);
            okruzenje.Dodaj(Niz(2000, 12, 1), obrisani);

            db::Connection& veza = dmKopi->cdsZL.GetConnection();
            const db::ConnectionParams parametri = veza.Parameters();
            Kuka kuka;
            kuka.naPoziciji = [&](int pozicija) {
                if (pozicija != 10) return;  // 1000, then 2000 to 2007 were read
                if (!slucaj.dostupna) {
                    db::ConnectionParams nedostupna = parametri;
                    nedostupna.server = "127.0.0.1/3059";
                    veza.SetParameters(nedostupna);
                }
                const std::int64_t id = veza.AttachmentId();
                okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                                 "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(id));
            };
            const Kopija kopija = KopirajSaKukom(okruzenje, obrisani, kuka);
            veza.SetParameters(parametri);
            EXPECT_FALSE(kopija.uspela);
            EXPECT_EQ(kopija.grupe, slucaj.poslati);
            for (int idz = 2000; idz < 2012; ++idz)
                EXPECT_EQ(okruzenje.Poslato(idz, obrisani), idz < 2000 + static_cast<int>(slucaj.poslati.size()) ? "2" : "0")
                    << idz;
            EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), 1u);
            EXPECT_GE(Broj(kopija.linije, "Critical - Neuspeh pri slanju racuna na Pelorin API: "), 1u);

            prodavnica.sat += std::chrono::minutes(5);
            const Kopija sledeca = Kopiraj(okruzenje, obrisani);
            EXPECT_FALSE(sledeca.uspela);
            EXPECT_EQ(sledeca.grupe, slucaj.sledeca);
            EXPECT_EQ(Broj(sledeca.linije, kLinijaKvara), 0u);
            EXPECT_EQ(std::count(sledeca.linije.begin(), sledeca.linije.end(), LinijaZbira(obrisani, 1)), 1);
        }
    }
}

}  // namespace
}  // namespace kopiranje_test
