// Receipts that the shop's other program withdraws (POSLATO NULL) or marks itself (1)
// after the copy has built their groups, or while the request is on its way: the request
// carries only receipts still unsent just before it goes, and the mark changes only
// receipts still waiting to be sent. Against the real local database and the fake
// service, for both kinds of receipt, on the usual path and at the retry hour.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/central_service.h"
#include "support/sinhro/pokretanje_kopije.h"

namespace kopiranje_test {
namespace {

// Receipt 900 is the oldest readable one, 3000 and 3001 wait behind it. At the retry
// hour eleven unreadable receipts remembered by the run before, 1000.., lie between
// them: the first group is 900 and nine of them, the second the other two and the
// rest. Each case is a test of its own, for both kinds of receipt: together they take
// longer than a busy machine gives one test.
struct Slucaj {
    const char* opis;
    bool satKasnije;      // the retry-hour run, else the usual one
    int pozicija;         // changed as the run turns to this receipt; 0: while the request is on its way
    const char* izmena;   // of receipt 900; %Z: the header table
    bool ostali;          // 3000 and 3001 wait too
    bool odgovorIzgubljen;  // the service takes the request, its reply never arrives
    std::vector<std::string> poslati;
    const char* poslato;  // 900's POSLATO after the run
};
const std::vector<std::string> svi{"G-900", "G-3000", "G-3001"};
const std::vector<std::string> ostali{"G-3000", "G-3001"};
const char* const kJedan = "UPDATE %Z SET POSLATO = 1 WHERE IDZ = 900";
const char* const kNull = "UPDATE %Z SET POSLATO = NULL WHERE IDZ = 900";
const Slucaj slucajevi[] = {
    {"marked 1 after its group was built", false, 2, kJedan, true, false, ostali, "1"},
    {"withdrawn after its group was built", false, 2, kNull, true, false, ostali, "<null>"},
    {"deleted after its group was built", false, 2, "DELETE FROM %Z WHERE IDZ = 900", true, false, ostali, ""},
    {"refused after its group was built: still to be sent", false, 2, "UPDATE %Z SET POSLATO = -1 WHERE IDZ = 900",
     true, false, svi, "2"},
    {"marked 1 while the second group is built at the retry hour", true, 11, kJedan, true, false, ostali, "1"},
    {"withdrawn while the second group is built at the retry hour", true, 11, kNull, true, false, ostali, "<null>"},
    {"withdrawn at the retry hour, the only readable receipt: no request", true, 11, kNull, false, false, {},
     "<null>"},
    {"marked 1 while the request is on its way", false, 0, kJedan, true, false, svi, "1"},
    {"withdrawn while the request is on its way", false, 0, kNull, true, false, svi, "<null>"},
    {"withdrawn while the request is on its way at the retry hour", true, 0, kNull, true, false, svi, "<null>"},
    {"withdrawn while the request is on its way, whose reply is lost", false, 0, kNull, true, true, svi,
     "<null>"},
};

void PrintTo(const Slucaj& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class Povuceni : public ::testing::TestWithParam<std::tuple<Slucaj, bool>> {};

TEST_P(Povuceni, AReceiptWithdrawnOrMarkedElsewhereAfterItsGroupWasBuiltIsNeitherSentNorMarked) {
    const Slucaj& slucaj = std::get<0>(GetParam());
    const bool obrisani = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(slucaj.opis) + (obrisani ? ", deleted receipts" : ", regular receipts"));
    SaZapamcenim prodavnica(obrisani, 1000, slucaj.satKasnije ? 11 : 0, 200);
    OkruzenjeKopiranja& okruzenje = prodavnica.okruzenje;
    okruzenje.Dodaj(Niz(900, 1, 300), obrisani);
    if (slucaj.ostali) okruzenje.Dodaj(Niz(3000, 2, 1), obrisani);
    if (slucaj.satKasnije) prodavnica.sat += std::chrono::minutes(60);

    const std::string izmena = ZaTabelu(slucaj.izmena, obrisani);
    fakes::CentralService& servis = okruzenje.shop.Service();
    Kuka kuka;
    if (slucaj.pozicija > 0)
        kuka.naPoziciji = [&](int pozicija) {
            if (pozicija == slucaj.pozicija) okruzenje.Izvrsi(okruzenje.VezaLokalna(), izmena);
        };
    else
        servis.OnRequest([&](const fakes::RecordedRequest& zahtev) {
            if (zahtev.path == "/sinhro/insert") okruzenje.Izvrsi(okruzenje.VezaLokalna(), izmena);
        });
    if (slucaj.odgovorIzgubljen) servis.SetReply("/sinhro/insert", fakes::Reply::Drop());
    const Kopija kopija = KopirajSaKukom(okruzenje, obrisani, kuka);
    servis.OnRequest(nullptr);
    servis.ClearReply("/sinhro/insert");

    EXPECT_EQ(kopija.uspela, !slucaj.satKasnije && !slucaj.odgovorIzgubljen);
    EXPECT_EQ(kopija.grupe, slucaj.poslati);
    EXPECT_EQ(okruzenje.Poslato(900, obrisani), slucaj.poslato);
    if (slucaj.poslati.empty()) {
        EXPECT_EQ(okruzenje.Zahtevi("/sinhro/insert").size(), 0u) << "no empty request goes";
    }
    if (!slucaj.ostali) return;
    if (slucaj.odgovorIzgubljen) {
        // Nothing is marked; the next run sends again only what still waits, once.
        for (const int idz : {3000, 3001}) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "0") << idz;
        const Kopija sledeca = Kopiraj(okruzenje, obrisani);
        EXPECT_TRUE(sledeca.uspela);
        EXPECT_EQ(sledeca.grupe, ostali);
        EXPECT_EQ(okruzenje.Poslato(900, obrisani), slucaj.poslato);
    }
    for (const int idz : {3000, 3001}) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "2") << idz;
}

INSTANTIATE_TEST_SUITE_P(Slucajevi, Povuceni, ::testing::Combine(::testing::ValuesIn(slucajevi), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Povuceni::ParamType>& slucaj) {
                             return NazivSlucaja(std::get<0>(slucaj.param).opis, std::get<1>(slucaj.param));
                         });

}  // namespace
}  // namespace kopiranje_test
