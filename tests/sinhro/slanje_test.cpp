// The batch of the receipt copy: which receipts go, in what order, in what request,
// and when they are marked as sent; against the real local and central databases and
// the fake service.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "datamodules/kopi/dm_kopi.h"
#include "fakes/json_tree.h"
#include "platform/exception.h"
#include "platform/headless_main_thread.h"
#include "sinhro/kopiranje_novcano.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace kopiranje_test {
namespace {

bool Ima(const std::vector<std::string>& linije, const std::string& linija) {
    return std::find(linije.begin(), linije.end(), linija) != linije.end();
}

bool ImaPocetak(const std::vector<std::string>& linije, const std::string& pocetak) {
    return std::any_of(linije.begin(), linije.end(),
                       [&](const std::string& linija) { return linija.rfind(pocetak, 0) == 0; });
}

TEST(Slanje, TheBatchTakesPaidReceiptsOlderThan45MinutesNewOnesFirstEachOnceWithItsRows) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Neposlat(10, 3));
    Racun mlad = Neposlat(11, 3);
    mlad.minuta = 44;
    okruzenje.Dodaj(mlad);
    Racun neplacen = Neposlat(12, 3);
    neplacen.placeno = "N";
    okruzenje.Dodaj(neplacen);
    okruzenje.Dodaj(Neposlat(13, 3, {"Training"}));
    okruzenje.Dodaj(Neposlat(14, 2, {}));
    okruzenje.Dodaj(Neposlat(15, 1, {"Normal", "Training"}));
    Racun odbijen = Neposlat(16, 5);
    odbijen.poslato = -1;
    okruzenje.Dodaj(odbijen);
    Racun stariji = Neposlat(17, 4);
    stariji.stavki = 3;
    okruzenje.Dodaj(stariji);

    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 2, nullptr, false));
    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
    ASSERT_EQ(zahtevi.size(), 2u);
    EXPECT_EQ(Grupe(zahtevi[0]), (std::vector<std::string>{"G-17", "G-10"}));
    EXPECT_EQ(Grupe(zahtevi[1]), (std::vector<std::string>{"G-14", "G-15", "G-16"}));
    for (const int idz : {10, 14, 15, 16, 17}) EXPECT_EQ(okruzenje.Poslato(idz), "2") << idz;
    for (const int idz : {11, 12, 13}) EXPECT_EQ(okruzenje.Poslato(idz), "0") << idz;
    // Before the first batch 10, 14, 15 (once), 16 and 17; before the second three unsent
    // and two waiting.
    EXPECT_EQ(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG"),
              std::vector<std::string>{"5"});

    const fakes::JsonValue prvi = fakes::ParseJson(zahtevi[0]).value();
    const fakes::JsonValue& grupa = prvi["G-17"];
    ASSERT_EQ(grupa.members.size(), 3u);
    EXPECT_EQ(grupa.members[0].first, "MP_FISK_Z");
    EXPECT_EQ(grupa.members[1].first, "INVOICE");
    EXPECT_EQ(grupa.members[2].first, "JQ_OBRACUN");
    EXPECT_EQ(grupa["MP_FISK_Z"]["PRE"].raw, R"({"SP_GEN_MP_FISK_Z_ID":{"OUT":"IDZ"}})");
    EXPECT_EQ(grupa["INVOICE"]["PRE"].raw, R"({"SP_GEN_INVOICE_ID":{"OUT":"ID"},"PRENOS":{"IDZ":"IDZ"}})");
    EXPECT_EQ(grupa["JQ_OBRACUN"]["PRE"].raw, R"({"SP_GEN_JQ_OBRACUN_ID":{"OUT":"ID"},"PRENOS":{"IDZ":"IDZG"}})");
    for (const auto& [tabela, opis] : grupa.members) {
        ASSERT_EQ(opis.members.size(), 2u) << tabela;
        EXPECT_EQ(opis.members[1].first, "REDOVI") << tabela;
    }
    ASSERT_EQ(grupa["MP_FISK_Z"]["REDOVI"].items.size(), 1u);
    EXPECT_EQ(grupa["MP_FISK_Z"]["REDOVI"].items[0]["IDZ"].text, "17");
    EXPECT_EQ(grupa["MP_FISK_Z"]["REDOVI"].items[0]["GUID"].text, "G-17");
    EXPECT_EQ(grupa["INVOICE"]["REDOVI"].items.size(), 1u);
    EXPECT_EQ(grupa["JQ_OBRACUN"]["REDOVI"].items.size(), 3u);
    const fakes::JsonValue drugi = fakes::ParseJson(zahtevi[1]).value();
    EXPECT_EQ(drugi["G-14"]["INVOICE"]["REDOVI"].raw, "[]");
    EXPECT_EQ(drugi["G-15"]["INVOICE"]["REDOVI"].items.size(), 2u);
}

TEST(Slanje, AFailedPostOrMarkingLeavesTheWholeBatchUnsent) {
    OkruzenjeKopiranja okruzenje;
    for (const int idz : {20, 21, 22}) okruzenje.Dodaj(Neposlat(idz, 30 - idz));
    const auto nijedanPoslat = [&] {
        for (const int idz : {20, 21, 22}) EXPECT_EQ(okruzenje.Poslato(idz), "0") << idz;
    };

    // The service does not take the batch.
    okruzenje.shop.Service().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));
    std::size_t oznaka = okruzenje.Oznaka();
    EXPECT_FALSE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));
    auto linije = okruzenje.LinijeOd(oznaka);
    ASSERT_EQ(okruzenje.Zahtevi("/sinhro/insert").size(), 1u);
    EXPECT_TRUE(Ima(linije, "Debug - Slanje racuna na REST nije uspelo:  " + okruzenje.Zahtevi("/sinhro/insert")[0]));
    EXPECT_EQ(linije.back(), "Debug - Slanje racuna gotovo");
    nijedanPoslat();

    // The service takes it, whatever it answers, but the local database refuses to mark
    // the last receipt: none is marked.
    okruzenje.shop.Service().SetReply("/sinhro/insert", fakes::Reply::Body("nije json"));
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "CREATE EXCEPTION NE_OZNACAVAJ 'ne oznacavaj'");
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "CREATE TRIGGER NE_OZNACI FOR MP_FISK_Z BEFORE UPDATE AS BEGIN "
                     "IF (NEW.IDZ = 22 AND NEW.POSLATO = 2) THEN EXCEPTION NE_OZNACAVAJ; END");
    oznaka = okruzenje.Oznaka();
    EXPECT_FALSE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));
    linije = okruzenje.LinijeOd(oznaka);
    EXPECT_TRUE(ImaPocetak(linije, "Critical - Neuspeh pri podesavanju statusa slanja racuna. "));
    nijedanPoslat();

    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "DROP TRIGGER NE_OZNACI");
    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));
    for (const int idz : {20, 21, 22}) EXPECT_EQ(okruzenje.Poslato(idz), "2") << idz;
}

bool ZavrsavaSe(const std::string& tekst, const std::string& kraj) {
    return tekst.size() >= kraj.size() && tekst.compare(tekst.size() - kraj.size(), kraj.size(), kraj) == 0;
}

// A shop's receipt that its own database cannot read: the point-of-sale program's update
// (or the replication) gave a table a computed column, and one receipt holds a value
// that the column's expression cannot take.
TEST(Slanje, AReceiptThatCannotBeReadIsLeftOutAndTheRestOfItsBatchIsSentAndConfirmed) {
    struct Slucaj {
        const char* opis;
        bool obrisani;
        std::vector<const char*> kvar;  // the schema change, then the bad receipt's value
        const char* popravka;           // the shop corrects the value
    };
    const Slucaj slucajevi[] = {
        {"a voided line (quantity 0) under a computed unit price",
         false,
         {"ALTER TABLE JQ_OBRACUN ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)",
          "UPDATE JQ_OBRACUN SET KOLICINA = IIF(IDZG = 80, 0, 1)"},
         "UPDATE JQ_OBRACUN SET KOLICINA = 1"},
        {"an invoice number that its computed numeric form cannot convert",
         false,
         {"ALTER TABLE INVOICE ADD BROJ_FISKALNI COMPUTED BY (CAST(INVOICENUMBER AS INTEGER))",
          "UPDATE INVOICE SET INVOICENUMBER = IIF(IDZ = 80, '12A4', CAST(ID AS VARCHAR(10)))"},
         "UPDATE INVOICE SET INVOICENUMBER = ID"},
        {"a deleted receipt's voided line under a computed unit price",
         true,
         {"ALTER TABLE JQ_OBRACUN_OBRISAN ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)",
          "UPDATE JQ_OBRACUN_OBRISAN SET KOLICINA = IIF(IDZG = 80, 0, 1)"},
         "UPDATE JQ_OBRACUN_OBRISAN SET KOLICINA = 1"},
    };
    const std::string linijaKvara = "Critical - Neuspeh pri formiranju JSONa za racune. Greska pri prevodu cdsa u JSON: ";
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.opis);
        OkruzenjeKopiranja okruzenje;
        NecitljiviRacuni::Trenutak sat{};
        dmKopi->SatNecitljivih = [&sat] { return sat; };
        // The bad receipt is the oldest, so it heads every batch of its kind.
        for (const int idz : {80, 81, 82}) okruzenje.Dodaj(Neposlat(idz, 90 - idz), slucaj.obrisani);
        for (const char* sql : slucaj.kvar) okruzenje.Izvrsi(okruzenje.VezaLokalna(), sql);
        const auto poslato = [&](int idz) { return okruzenje.Poslato(idz, slucaj.obrisani); };
        const auto kopiraj = [&] { return KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, slucaj.obrisani); };

        std::size_t oznaka = okruzenje.Oznaka();
        EXPECT_FALSE(kopiraj()) << "a receipt of the batch was not sent";
        auto linije = okruzenje.LinijeOd(oznaka);
        auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
        ASSERT_EQ(zahtevi.size(), 1u);
        EXPECT_EQ(Grupe(zahtevi[0]), (std::vector<std::string>{"G-81", "G-82"}));
        EXPECT_EQ(poslato(80), "0");
        EXPECT_EQ(poslato(81), "2");
        EXPECT_EQ(poslato(82), "2");
        ASSERT_EQ(Broj(linije, linijaKvara), 1u);
        const auto kvar = std::find_if(linije.begin(), linije.end(),
                                       [&](const std::string& l) { return l.rfind(linijaKvara, 0) == 0; });
        EXPECT_TRUE(ZavrsavaSe(*kvar, " (IDZ=80)")) << *kvar;
        EXPECT_TRUE(Ima(linije, "Debug - Slanje racuna gotovo"));

        // The service takes the two over; the bad receipt waits for its next try, an hour
        // on, and is not named again.
        okruzenje.shop.Service().State().SetVerdict("*", "\"\"");
        oznaka = okruzenje.Oznaka();
        EXPECT_FALSE(kopiraj());
        linije = okruzenje.LinijeOd(oznaka);
        EXPECT_EQ(poslato(81), "1");
        EXPECT_EQ(poslato(82), "1");
        EXPECT_EQ(poslato(80), "0");
        EXPECT_EQ(Broj(linije, linijaKvara), 0u);
        EXPECT_EQ(okruzenje.Zahtevi("/sinhro/insert").size(), 1u) << "nothing else to send";

        // Once the shop corrects it, its next try sends it like any other.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), slucaj.popravka);
        sat += NecitljiviRacuni::kPonovniPokusaj;
        oznaka = okruzenje.Oznaka();
        EXPECT_TRUE(kopiraj());
        EXPECT_EQ(Broj(okruzenje.LinijeOd(oznaka), linijaKvara), 0u);
        zahtevi = okruzenje.Zahtevi("/sinhro/insert");
        ASSERT_EQ(zahtevi.size(), 2u);
        EXPECT_EQ(Grupe(zahtevi[1]), std::vector<std::string>{"G-80"});
        EXPECT_EQ(poslato(80), "2");
    }
}

// A point-of-sale update that makes a class of receipts unreadable leaves more of them
// every day: however many there are, they give their places to readable ones, and they
// are tried again once an hour and at every start.
TEST(Slanje, TwelveUnreadableReceiptsOlderThanThreeGoodOnesLetThemGoAndAreTriedAgainHourlyAndAtStart) {
    using std::chrono::minutes;
    for (const bool obrisani : {false, true}) {
        SCOPED_TRACE(obrisani ? "deleted receipts" : "regular receipts");
        OkruzenjeKopiranja okruzenje;
        NecitljiviRacuni::Trenutak sat{};
        const auto naSatu = [&] { dmKopi->SatNecitljivih = [&sat] { return sat; }; };
        naSatu();
        for (int idz = 200; idz < 212; ++idz) okruzenje.Dodaj(Neposlat(idz, 30), obrisani);
        for (int idz = 212; idz < 215; ++idz) okruzenje.Dodaj(Neposlat(idz, 2), obrisani);
        const std::string obracun = obrisani ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN";
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE " + obracun + " ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)");
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE " + obracun + " SET KOLICINA = IIF(IDZG < 212, 0, 1)");
        const auto popravi = [&](int idz) {
            okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                             "UPDATE " + obracun + " SET KOLICINA = 1 WHERE IDZG = " + std::to_string(idz));
        };
        const auto poslato = [&](int idz) { return okruzenje.Poslato(idz, obrisani); };
        const std::string linijaKvara = "Critical - Neuspeh pri formiranju JSONa za racune. ";
        const auto zbir = [&](int broj) {
            return std::string(obrisani ? "Critical - Broj obrisanih racuna koji ne mogu da se procitaju: "
                                        : "Critical - Broj racuna koji ne mogu da se procitaju: ") +
                   std::to_string(broj) + ", ponovo ih pokusavam za sat.";
        };
        struct Kopija {
            bool uspela;
            std::vector<std::string> linije;
        };
        const auto kopiraj = [&] {
            const std::size_t oznaka = okruzenje.Oznaka();
            const bool uspela = KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, obrisani);
            return Kopija{uspela, okruzenje.LinijeOd(oznaka)};
        };
        const auto poslednjaGrupa = [&] {
            const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
            return zahtevi.empty() ? std::vector<std::string>{} : Grupe(zahtevi.back());
        };

        // The first run finds all twelve, names each once, and sends the three good ones.
        Kopija kopija = kopiraj();
        EXPECT_FALSE(kopija.uspela) << "unreadable receipts wait";
        EXPECT_EQ(okruzenje.Zahtevi("/sinhro/insert").size(), 1u);
        EXPECT_EQ(poslednjaGrupa(), (std::vector<std::string>{"G-212", "G-213", "G-214"}));
        for (int idz = 212; idz < 215; ++idz) EXPECT_EQ(poslato(idz), "2") << idz;
        for (int idz = 200; idz < 212; ++idz) {
            EXPECT_EQ(poslato(idz), "0") << idz;
            EXPECT_EQ(std::count_if(kopija.linije.begin(), kopija.linije.end(),
                                    [&](const std::string& l) {
                                        return l.rfind(linijaKvara, 0) == 0 &&
                                               ZavrsavaSe(l, " (IDZ=" + std::to_string(idz) + ")");
                                    }),
                      1)
                << idz;
        }
        EXPECT_EQ(Broj(kopija.linije, linijaKvara), 12u);
        EXPECT_EQ(std::count(kopija.linije.begin(), kopija.linije.end(), zbir(12)), 1);

        // A run that leaves unreadable receipts waiting: it fails, sends the readable ones
        // named, names imenovanih receipts in lines of their own and counts those waiting.
        const auto proveri = [&](std::vector<std::string> grupe, std::size_t imenovanih, int cekaju) {
            const Kopija k = kopiraj();
            EXPECT_FALSE(k.uspela);
            EXPECT_EQ(poslednjaGrupa(), grupe);
            for (const std::string& guid : grupe) EXPECT_EQ(poslato(std::stoi(guid.substr(2))), "2") << guid;
            EXPECT_EQ(Broj(k.linije, linijaKvara), imenovanih);
            EXPECT_EQ(std::count(k.linije.begin(), k.linije.end(), zbir(cekaju)), 1);
        };

        // Within the hour they are not read again, even one the shop has corrected; a
        // new good receipt goes at once.
        popravi(200);
        okruzenje.Dodaj(Neposlat(215, 1), obrisani);
        sat += minutes(59);
        proveri({"G-215"}, 0, 12);
        EXPECT_EQ(poslato(200), "0");

        // After the hour all are tried again: the corrected one goes, the others fail
        // again without a line each.
        sat += minutes(2);
        proveri({"G-200"}, 0, 11);

        // A start tries every one at once, and names each still unreadable once more.
        popravi(201);
        okruzenje.PonovoPokreni();
        naSatu();
        proveri({"G-201"}, 10, 10);

        // Once the shop corrects them all, the next hour's try sends them in batches of ten
        // and the run succeeds again.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE " + obracun + " SET KOLICINA = 1");
        sat += minutes(60);
        kopija = kopiraj();
        EXPECT_TRUE(kopija.uspela);
        EXPECT_EQ(poslednjaGrupa().size(), 10u);
        EXPECT_EQ(Broj(kopija.linije, zbir(0).substr(0, zbir(0).find(':'))), 0u);
        for (int idz = 202; idz < 212; ++idz) EXPECT_EQ(poslato(idz), "2") << idz;
    }
}

// Only unreadable receipts wait: nothing is sent and nothing is named twice. Those that
// leave the waiting ones another way (deleted, marked by another program, no longer
// paid) are no longer counted, and once none waits the run succeeds.
TEST(Slanje, UnreadableReceiptsAloneSendNothingAndThoseThatLeaveAnotherWayAreNoLongerCounted) {
    for (const bool obrisani : {false, true}) {
        SCOPED_TRACE(obrisani ? "deleted receipts" : "regular receipts");
        OkruzenjeKopiranja okruzenje;
        NecitljiviRacuni::Trenutak sat{};
        dmKopi->SatNecitljivih = [&sat] { return sat; };
        for (int idz = 300; idz < 311; ++idz) okruzenje.Dodaj(Neposlat(idz, 320 - idz), obrisani);
        const std::string obracun = obrisani ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN";
        const std::string zaglavlje = obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z";
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE " + obracun + " ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)");
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE " + obracun + " SET KOLICINA = 0");
        const std::string linijaKvara = "Critical - Neuspeh pri formiranju JSONa za racune. ";
        const std::string zbir = obrisani ? "Critical - Broj obrisanih racuna koji ne mogu da se procitaju: "
                                          : "Critical - Broj racuna koji ne mogu da se procitaju: ";
        const auto izmeni = [&](const std::string& sql) { okruzenje.Izvrsi(okruzenje.VezaLokalna(), sql); };
        struct Korak {
            const char* opis;
            std::vector<std::string> izmene;  // what happens at the shop before the run
            int minuta;                       // how far the clock moves before the run
            std::size_t imenovanih;           // receipts named in a line of their own
            int cekaju;                       // the run's count; 0: no count line, success
        };
        const Korak koraci[] = {
            {"the first run finds all eleven", {}, 0, 11, 11},
            {"within the hour none is tried again", {}, 30, 0, 11},
            {"deleted, marked by another program, refused by the service",
             {"DELETE FROM " + obracun + " WHERE IDZG IN (300, 301)",
              "DELETE FROM " + zaglavlje + " WHERE IDZ IN (300, 301)",
              "UPDATE " + zaglavlje + " SET POSLATO = 1 WHERE IDZ = 302",
              "UPDATE " + zaglavlje + " SET POSLATO = -1 WHERE IDZ = 303"},
             10, 0, 8},
            {"the hour's try, no longer paid or without a GUID",
             {"UPDATE " + zaglavlje + " SET " + (obrisani ? "GUID = ''" : "PLACENO = 'N'") + " WHERE IDZ = 304",
              "UPDATE " + zaglavlje + " SET GUID = NULL WHERE IDZ = 305"},
             30, 0, 6},
            {"every other one deleted", {"DELETE FROM " + zaglavlje + " WHERE IDZ BETWEEN 303 AND 310"}, 0, 0, 0},
        };
        for (const Korak& korak : koraci) {
            SCOPED_TRACE(korak.opis);
            for (const std::string& sql : korak.izmene) izmeni(sql);
            sat += std::chrono::minutes(korak.minuta);
            const std::size_t oznaka = okruzenje.Oznaka();
            EXPECT_EQ(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, obrisani), korak.cekaju == 0);
            const auto linije = okruzenje.LinijeOd(oznaka);
            EXPECT_EQ(Broj(linije, linijaKvara), korak.imenovanih);
            if (korak.cekaju == 0) {
                EXPECT_EQ(Broj(linije, zbir), 0u);
            } else {
                EXPECT_EQ(Broj(linije, zbir), 1u);
                EXPECT_TRUE(Ima(linije, zbir + std::to_string(korak.cekaju) + ", ponovo ih pokusavam za sat."));
            }
        }
        EXPECT_TRUE(okruzenje.Zahtevi("/sinhro/insert").empty());
        EXPECT_EQ(okruzenje.Poslato(302, obrisani), "1");
    }
}

// The bar's changes, each noted with whether it came on the main thread.
class ZapisTrake final : public ProgressBar {
public:
    explicit ZapisTrake(platform::MainThread& glavna) : glavna_(glavna) {}
    void SetVisible(bool) override { Loguj("vidljiva"); }
    void SetMaximum(int maksimum) override { Loguj("max " + std::to_string(maksimum)); }
    void SetPosition(int pozicija) override {
        pozicija_ = pozicija;
        Loguj("pozicija " + std::to_string(pozicija));
    }
    int Position() const override { return pozicija_; }
    void Repaint() override { Loguj("crtanje"); }

    std::vector<std::string> promene;
    bool saStraneGlavne = false;

private:
    void Loguj(const std::string& promena) {
        promene.push_back(promena);
        if (!glavna_.IsMainThread()) saStraneGlavne = true;
    }
    platform::MainThread& glavna_;
    int pozicija_ = 0;
};

// One run on a worker while the test's thread serves as the main thread.
bool KopiranjeSaTrakom(ZapisTrake& traka, platform::HeadlessMainThread& glavna) {
    bool rezultat = false;
    std::thread rad([&] {
        rezultat = KopiranjeNovcanoMPfiskAPI(true, 10, &traka, false);
        glavna.Quit();
    });
    glavna.Run();
    rad.join();
    return rezultat;
}

TEST(Slanje, TheProgressBarCountsTheBatchOnTheMainThreadPastAGroupThatFailed) {
    OkruzenjeKopiranja okruzenje;
    for (const int idz : {70, 71, 72}) okruzenje.Dodaj(Neposlat(idz, 80 - idz));
    // A header that cannot be read once its amount is 0.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "ALTER TABLE MP_FISK_Z ADD KVAR COMPUTED BY (1 / IZNOS)");
    {
        platform::HeadlessMainThread glavna;
        platform::MainThread::Install(&glavna);
        ZapisTrake traka(glavna);
        EXPECT_TRUE(KopiranjeSaTrakom(traka, glavna));
        EXPECT_EQ(traka.promene, (std::vector<std::string>{"pozicija 0", "max 3", "pozicija 1", "crtanje", "pozicija 2",
                                                           "crtanje", "pozicija 3", "crtanje", "pozicija 0"}));
        EXPECT_FALSE(traka.saStraneGlavne);
    }
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET POSLATO = 0");
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET IZNOS = 0 WHERE IDZ = 71");
    {
        platform::HeadlessMainThread glavna;
        platform::MainThread::Install(&glavna);
        ZapisTrake traka(glavna);
        EXPECT_FALSE(KopiranjeSaTrakom(traka, glavna));
        EXPECT_EQ(traka.promene, (std::vector<std::string>{"pozicija 0", "max 3", "pozicija 1", "crtanje", "pozicija 2",
                                                           "crtanje", "pozicija 3", "crtanje", "pozicija 0"}));
    }
    EXPECT_EQ(okruzenje.Poslato(71), "0");
    EXPECT_EQ(okruzenje.Poslato(72), "2");

    // Ten older unreadable receipts fill the first reading; the bar grows by the two
    // read after them, while 71 waits for its next try.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET POSLATO = 0");
    for (int idz = 60; idz < 70; ++idz) okruzenje.Dodaj(Neposlat(idz, 30));
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET IZNOS = 0 WHERE IDZ < 70");
    {
        platform::HeadlessMainThread glavna;
        platform::MainThread::Install(&glavna);
        ZapisTrake traka(glavna);
        EXPECT_FALSE(KopiranjeSaTrakom(traka, glavna));
        std::vector<std::string> ocekivano{"pozicija 0", "max 10"};
        for (int pozicija = 1; pozicija <= 12; ++pozicija) {
            if (pozicija == 11) ocekivano.push_back("max 12");
            ocekivano.push_back("pozicija " + std::to_string(pozicija));
            ocekivano.push_back("crtanje");
        }
        ocekivano.push_back("pozicija 0");
        EXPECT_EQ(traka.promene, ocekivano);
    }
    EXPECT_EQ(Grupe(okruzenje.Zahtevi("/sinhro/insert").back()), (std::vector<std::string>{"G-70", "G-72"}));
}

TEST(Slanje, TheDeletedReceiptsRunTouchesOnlyTheDeletedTablesButReportsTheRegularCount) {
    OkruzenjeKopiranja okruzenje;
    Racun cekaRegularan = Neposlat(30, 1);
    cekaRegularan.guid = "ISTI";
    cekaRegularan.poslato = 2;
    okruzenje.Dodaj(cekaRegularan);
    okruzenje.Dodaj(Neposlat(31, 1));  // regular, unsent
    Racun cekaObrisan = Neposlat(30, 1, {});
    cekaObrisan.guid = "ISTI";
    cekaObrisan.poslato = 2;
    okruzenje.Dodaj(cekaObrisan, true);
    Racun obrisan = Neposlat(40, 1, {});
    obrisan.placeno = "N";
    obrisan.minuta = 1;  // neither condition holds for deleted receipts
    obrisan.stavki = 2;
    okruzenje.Dodaj(obrisan, true);
    okruzenje.Dodaj(Neposlat(41, 1, {"Training"}), true);
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"ISTI":""})"));

    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, true));

    EXPECT_EQ(okruzenje.Poslato(30, true), "1");
    EXPECT_EQ(okruzenje.Poslato(40, true), "2");
    EXPECT_EQ(okruzenje.Poslato(41, true), "0");
    EXPECT_EQ(okruzenje.Poslato(30), "2");
    EXPECT_EQ(okruzenje.Poslato(31), "0");
    EXPECT_EQ(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG"),
              std::vector<std::string>{"2"})
        << "the regular receipts: one unsent, one waiting";
    const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
    ASSERT_EQ(zahtevi.size(), 1u);
    const fakes::JsonValue grupa = fakes::ParseJson(zahtevi[0]).value()["G-40"];
    ASSERT_EQ(grupa.members.size(), 2u);
    EXPECT_EQ(grupa.members[0].first, "MP_FISK_Z_OBRISAN");
    EXPECT_EQ(grupa.members[1].first, "JQ_OBRACUN_OBRISAN");
    EXPECT_EQ(grupa["MP_FISK_Z_OBRISAN"]["PRE"].raw, R"({"SP_GEN_MP_FISK_Z_OBRISAN_ID":{"OUT":"ID"}})");
    EXPECT_EQ(grupa["JQ_OBRACUN_OBRISAN"]["PRE"].raw, R"({"SP_GEN_JQ_OBRACUN_OBRISAN_ID":{"OUT":"ID"}})");
    EXPECT_EQ(grupa["JQ_OBRACUN_OBRISAN"]["REDOVI"].items.size(), 2u);
}

// The rows of a batch are read through the receipt-copy module's datasets, which keep
// their statements from batch to batch: each batch still carries its own receipts' rows,
// whether its length is that of the batch before or not, and whichever kind ran between.
TEST(Slanje, EachBatchCarriesItsOwnReceiptsRowsFromRunToRunOfEitherKind) {
    OkruzenjeKopiranja okruzenje;
    // Regular receipts 50 to 54, oldest first, deleted ones 60 and 61; their invoice and
    // calculation rows differ in number from receipt to receipt.
    for (int i = 0; i < 5; ++i) {
        Racun racun = Neposlat(50 + i, 10 - i, std::vector<std::string>(1 + i % 2, "Normal"));
        racun.stavki = 1 + i;
        okruzenje.Dodaj(racun);
    }
    for (int i = 0; i < 2; ++i) {
        Racun racun = Neposlat(60 + i, 10 - i, {});
        racun.stavki = 2 + i;
        okruzenje.Dodaj(racun, true);
    }
    struct Run {
        bool obrisani;
        int broj;
        std::vector<int> idzovi;
    };
    const Run runovi[] = {{false, 2, {50, 51}}, {true, 2, {60, 61}}, {false, 2, {52, 53}}, {false, 1, {54}}};
    for (std::size_t r = 0; r < std::size(runovi); ++r) {
        const Run& run = runovi[r];
        SCOPED_TRACE(r);
        ASSERT_TRUE(KopiranjeNovcanoMPfiskAPI(true, run.broj, nullptr, run.obrisani));
        const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
        ASSERT_EQ(zahtevi.size(), r + 1);
        const fakes::JsonValue zahtev = fakes::ParseJson(zahtevi.back()).value();
        ASSERT_EQ(zahtev.members.size(), run.idzovi.size());
        const char* glava = run.obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z";
        const char* stavke = run.obrisani ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN";
        for (const int idz : run.idzovi) {
            SCOPED_TRACE(idz);
            const fakes::JsonValue& grupa = zahtev["G-" + std::to_string(idz)];
            ASSERT_EQ(grupa[glava]["REDOVI"].items.size(), 1u);
            EXPECT_EQ(grupa[glava]["REDOVI"].items[0]["IDZ"].text, std::to_string(idz));
            const std::size_t redova = static_cast<std::size_t>(run.obrisani ? idz - 58 : idz - 49);
            ASSERT_EQ(grupa[stavke]["REDOVI"].items.size(), redova);
            for (const auto& red : grupa[stavke]["REDOVI"].items) EXPECT_EQ(red["IDZG"].text, std::to_string(idz));
            if (run.obrisani) continue;
            const auto& fakture = grupa["INVOICE"]["REDOVI"].items;
            ASSERT_EQ(fakture.size(), static_cast<std::size_t>(1 + (idz - 50) % 2));
            for (const auto& red : fakture) EXPECT_EQ(red["IDZ"].text, std::to_string(idz));
        }
    }
}

TEST(Slanje, AReceiptWithoutGuidStaysUnsentAndTheRequestIsDumpedWhileTheMarkerExists) {
    OkruzenjeKopiranja okruzenje;
    Racun bezGuida = Neposlat(50, 2);
    bezGuida.guid.clear();
    okruzenje.Dodaj(bezGuida);
    okruzenje.Dodaj(Neposlat(51, 1));
    okruzenje.DebugJson();
    const std::size_t oznaka = okruzenje.Oznaka();

    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    EXPECT_EQ(okruzenje.Poslato(50), "0");
    EXPECT_EQ(okruzenje.Poslato(51), "2");
    const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
    ASSERT_EQ(zahtevi.size(), 1u);
    EXPECT_EQ(Grupe(zahtevi[0]), std::vector<std::string>{"G-51"});
    const auto linije = okruzenje.LinijeOd(oznaka);
    EXPECT_TRUE(Ima(linije, "Critical - Broj racuna bez GUID-a: 1, ne saljem ih."));
    EXPECT_TRUE(Ima(linije, "Debug - Slanje racuna"));
    EXPECT_TRUE(Ima(linije, "Critical - " + zahtevi[0])) << "the request as sent, in the central log's daily file";
}

// Receipts the point-of-sale program left without a GUID can never be named to the
// service: however many there are, they take no place in a batch.
TEST(Slanje, TenReceiptsWithoutGuidOlderThanAGoodOneLetItGoAndEachRunCountsThemInOneLine) {
    for (const bool obrisani : {false, true}) {
        SCOPED_TRACE(obrisani ? "deleted receipts" : "regular receipts");
        OkruzenjeKopiranja okruzenje;
        for (int idz = 100; idz < 110; ++idz) {
            Racun bezGuida = Neposlat(idz, 20);
            bezGuida.guid.clear();  // NULL
            okruzenje.Dodaj(bezGuida, obrisani);
        }
        const char* tabela = obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z";
        okruzenje.Izvrsi(okruzenje.VezaLokalna(), std::string("UPDATE ") + tabela + " SET GUID = '' WHERE IDZ >= 105");
        okruzenje.Dodaj(Neposlat(110, 1), obrisani);
        const std::string zbir = obrisani ? "Critical - Broj obrisanih racuna bez GUID-a: 10, ne saljem ih."
                                          : "Critical - Broj racuna bez GUID-a: 10, ne saljem ih.";

        for (int run = 0; run < 2; ++run) {
            const std::size_t oznaka = okruzenje.Oznaka();
            EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, obrisani));
            const auto linije = okruzenje.LinijeOd(oznaka);
            EXPECT_EQ(std::count(linije.begin(), linije.end(), zbir), 1) << "run " << run;
            EXPECT_EQ(Broj(linije, "Critical - Racun IDZ="), 0u) << "run " << run;
        }
        const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
        ASSERT_EQ(zahtevi.size(), 1u);
        EXPECT_EQ(Grupe(zahtevi[0]), std::vector<std::string>{"G-110"});
        EXPECT_EQ(okruzenje.Poslato(110, obrisani), "2");
        for (int idz = 100; idz < 110; ++idz) EXPECT_EQ(okruzenje.Poslato(idz, obrisani), "0") << idz;
        // They still count as unsent in the shop's row: ten of them and the one waiting.
        if (!obrisani) {
            EXPECT_EQ(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG"),
                      std::vector<std::string>{"11"});
        }
    }
}

TEST(Slanje, ReceiptsThatCannotBeCountedOrSelectedAreNotSent) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Neposlat(60, 1));
    okruzenje.Dodaj(Neposlat(61, 1), true);
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "DROP TABLE INVOICE");
    std::size_t oznaka = okruzenje.Oznaka();

    EXPECT_FALSE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    EXPECT_TRUE(Ima(okruzenje.LinijeOd(oznaka), "Critical - Neuspeh pri brojanju neposlatih racuna, ne saljem racune."));
    EXPECT_EQ(okruzenje.Kolona(okruzenje.VezaCentralna(),
                               "SELECT BROJ_NEPOSLATIH_RACUNA || ' ' || CAST(DATUM_NAJST_RACUNA AS DATE) FROM SIN_MAG"),
              std::vector<std::string>{"-1 1899-12-30"});

    // The deleted receipts can be counted, but their batch cannot be opened.
    oznaka = okruzenje.Oznaka();
    EXPECT_THROW(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, true), platform::Abort);
    EXPECT_TRUE(ImaPocetak(okruzenje.LinijeOd(oznaka), "Critical - Kopiraj_podatke2 - greska41  "));
    EXPECT_TRUE(okruzenje.Zahtevi("/sinhro/insert").empty());
    EXPECT_EQ(okruzenje.Poslato(60), "0");
    EXPECT_EQ(okruzenje.Poslato(61, true), "0");
}

}  // namespace
}  // namespace kopiranje_test
