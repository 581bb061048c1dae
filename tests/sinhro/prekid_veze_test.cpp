// A receipt whose own read ends the local attachment, every time it is read: after its
// reads have lost the connection in two runs in a row, the next run reads its group one
// receipt at a time; it is then counted unreadable like any other and the rest go. A
// connection lost once, or lost twice and then kept, brands no receipt. Against the
// real local database and the fake service, for both kinds of receipt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/sinhro/pokretanje_kopije.h"
#include "support/sinhro/prekid_veze.h"

namespace kopiranje_test {
namespace {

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

}  // namespace
}  // namespace kopiranje_test
