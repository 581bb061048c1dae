// A receipt whose own read ends the local attachment, every time it is read: after its
// reads have lost the connection in two runs in a row, the next run reads its group one
// receipt at a time; it is then counted unreadable like any other and the rest go, also
// when a further such receipt ends the connection in that run. A connection lost once,
// or lost twice and then kept, brands no receipt. Against the real local database and
// the fake service, for both kinds of receipt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/sinhro/pokretanje_kopije.h"
#include "support/sinhro/prekid_veze.h"

namespace kopiranje_test {
namespace {

// The GUIDs of every request the fake received, in order.
std::vector<std::string> SviPoslati(const OkruzenjeKopiranja& okruzenje) {
    std::vector<std::string> poslati;
    for (const std::string& telo : okruzenje.Zahtevi("/sinhro/insert")) {
        const std::vector<std::string> grupe = Grupe(telo);
        poslati.insert(poslati.end(), grupe.begin(), grupe.end());
    }
    return poslati;
}

// Receipts 899 to 902 wait, 900 among them; each run may switch 900's fault on or off
// and add a newer receipt first.
TEST(PrekidVeze, AReceiptWhoseReadEndsTheConnectionInTwoRunsInARowIsCountedUnreadableAndTheRestGo) {
    struct Run {
        int minuta;      // on the clock of the unreadable receipts
        bool prekida;    // 900's read ends the attachment
        int novi;        // a receipt added before the run, 0 for none
        bool uspela;
        std::vector<std::string> poslati;
        int cekaju;      // unreadable receipts counted, 0 for no such line
        std::size_t imenovanih;  // lines naming an unreadable receipt
    };
    struct Slucaj {
        const char* opis;
        std::vector<Run> runovi;
    };
    const std::vector<std::string> svi{"G-899", "G-900", "G-901", "G-902"};
    const Slucaj slucajevi[] = {
        {"ends it every time",
         {{0, true, 0, false, {}, 0, 0},
          {5, true, 0, false, {}, 0, 0},
          {10, true, 0, false, {"G-899", "G-901", "G-902"}, 1, 1},
          {15, true, 3000, false, {"G-3000"}, 1, 0},
          // At its retry hour it is read on its own: it costs the run nothing.
          {70, true, 3001, false, {"G-3001"}, 1, 0},
          // Corrected: it goes at its next try.
          {130, false, 0, true, {"G-900"}, 0, 0}}},
        {"ends it once, as a server restart would",
         {{0, true, 0, false, {}, 0, 0}, {5, false, 0, true, svi, 0, 0}}},
        {"ends it in two runs, then no more",
         {{0, true, 0, false, {}, 0, 0}, {5, true, 0, false, {}, 0, 0}, {10, false, 0, true, svi, 0, 0}}},
    };
    for (const bool obrisani : {false, true}) {
        for (const Slucaj& slucaj : slucajevi) {
            SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
            SaZapamcenim prodavnica(obrisani, 0, 0, 0);
            OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
            okruzenje.Dodaj(Niz(899, 4, 1), obrisani);
            PrekidVeze prekid(okruzenje, obrisani);
            bool prekida = false;
            for (std::size_t r = 0; r < slucaj.runovi.size(); ++r) {
                const Run& run = slucaj.runovi[r];
                SCOPED_TRACE("run " + std::to_string(r + 1));
                if (run.prekida != prekida) {
                    if (run.prekida) prekid.Ukljuci(900);
                    else prekid.Iskljuci(900);
                    prekida = run.prekida;
                }
                if (run.novi != 0) okruzenje.Dodaj(Niz(run.novi, 1, 0), obrisani);
                prodavnica.sat = NecitljiviRacuni::Trenutak{} + std::chrono::minutes(run.minuta);

                const Kopija kopija = Kopiraj(okruzenje, obrisani);
                EXPECT_EQ(kopija.uspela, run.uspela);
                EXPECT_EQ(kopija.grupe, run.poslati);
                for (const std::string& guid : run.poslati) {
                    EXPECT_EQ(okruzenje.Poslato(std::stoi(guid.substr(2)), obrisani), "2") << guid;
                }
                EXPECT_EQ(Broj(kopija.linije, Zbir(obrisani)), run.cekaju == 0 ? 0u : 1u);
                if (run.cekaju != 0) {
                    EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), LinijaZbira(obrisani, run.cekaju)),
                              1);
                }
                EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), run.imenovanih);
            }
        }
    }
}

// Nine readable receipts, 800 to 808, wait ahead of several whose own reads end the
// attachment (900 on), and one more such receipt, the newest, may come before every run.
// The first two runs lose the connection on the batch they share; the third reads that
// batch one receipt at a time and finds 900 unreadable, and the read of the next such
// receipt, which takes 900's place, ends the connection once more: the building ends
// there and the nine go in that run, which still fails. Each readable receipt goes
// once, and no receipt whose read ends the connection is sent or marked.
TEST(PrekidVeze, ReadableReceiptsAheadOfSeveralWhoseReadsEndTheConnectionGoInTheThirdRun) {
    struct Slucaj {
        const char* opis;
        int prekidaju;        // receipts 900.. whose reads end the attachment
        bool noviSvakogRuna;  // one more such receipt before every run
    };
    const Slucaj slucajevi[] = {
        {"two of them", 2, false},
        {"eight of them", 8, false},
        {"one, and one new before every run", 1, true},
    };
    const std::vector<std::string> citljivi = Guidovi(800, 9);
    for (const bool obrisani : {false, true}) {
        for (const Slucaj& slucaj : slucajevi) {
            SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
            SaZapamcenim prodavnica(obrisani, 0, 0, 0);
            OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
            okruzenje.Dodaj(Niz(800, 9, 30), obrisani);
            okruzenje.Dodaj(Niz(900, slucaj.prekidaju, 10), obrisani);
            PrekidVeze prekid(okruzenje, obrisani);
            std::vector<int> prekidaju;
            const auto prekida = [&](int idz) {
                prekid.Ukljuci(idz);
                prekidaju.push_back(idz);
            };
            for (int idz = 900; idz < 900 + slucaj.prekidaju; ++idz) prekida(idz);
            for (int r = 1; r <= 3; ++r) {
                SCOPED_TRACE("run " + std::to_string(r));
                if (slucaj.noviSvakogRuna) {
                    okruzenje.Dodaj(Niz(3000 + r, 1, 0), obrisani);
                    prekida(3000 + r);
                }
                prodavnica.sat = NecitljiviRacuni::Trenutak{} + std::chrono::minutes(5 * r);

                const Kopija kopija = Kopiraj(okruzenje, obrisani);
                EXPECT_FALSE(kopija.uspela);
                EXPECT_EQ(kopija.grupe, r < 3 ? std::vector<std::string>{} : citljivi);
                // Only 900, read on its own, is taken for unreadable.
                EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), r < 3 ? 0u : 1u);
                EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), LinijaZbira(obrisani, 1)),
                          r < 3 ? 0 : 1);
            }
            for (int idz = 800; idz < 809; ++idz) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "2") << idz;
            for (const int idz : prekidaju) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "0") << idz;
            EXPECT_EQ(SviPoslati(okruzenje), citljivi);
        }
    }
}

// Receipts 900 and 901, whose own reads end the attachment, were found unreadable in a
// third run at minute 10. At the retry hour nine readable receipts wait ahead of them
// and a new such receipt behind: the run reads the nine and tries 900 and 901 on their
// own, and when the new one's read ends the connection the nine go.
TEST(PrekidVeze, AtTheRetryHourReadableReceiptsAheadOfRememberedOnesGoWhenAFurtherOneEndsTheConnection) {
    for (const bool obrisani : {false, true}) {
        SCOPED_TRACE(obrisani ? "deleted receipts" : "regular receipts");
        SaZapamcenim prodavnica(obrisani, 0, 0, 0);
        OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
        okruzenje.Dodaj(Niz(900, 2, 10), obrisani);
        PrekidVeze prekid(okruzenje, obrisani);
        prekid.Ukljuci(900);
        prekid.Ukljuci(901);
        for (int minuta = 0; minuta <= 10; minuta += 5) {
            prodavnica.sat = NecitljiviRacuni::Trenutak{} + std::chrono::minutes(minuta);
            EXPECT_FALSE(Kopiraj(okruzenje, obrisani).uspela);
        }

        okruzenje.Dodaj(Niz(800, 9, 30), obrisani);
        okruzenje.Dodaj(Niz(3000, 1, 0), obrisani);
        prekid.Ukljuci(3000);
        prodavnica.sat = NecitljiviRacuni::Trenutak{} + std::chrono::minutes(70);
        const Kopija kopija = Kopiraj(okruzenje, obrisani);
        EXPECT_FALSE(kopija.uspela);
        EXPECT_EQ(kopija.grupe, Guidovi(800, 9));
        EXPECT_EQ(Broj(kopija.linije, kLinijaKvara), 0u);
        EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), LinijaZbira(obrisani, 2)), 1);
        for (const int idz : {900, 901, 3000}) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "0") << idz;
        EXPECT_EQ(SviPoslati(okruzenje), Guidovi(800, 9));
    }
}

}  // namespace
}  // namespace kopiranje_test
