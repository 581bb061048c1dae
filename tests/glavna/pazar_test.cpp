// The daily sales step over the program's own modules, the shop's databases and the fake
// central service, run after run as the loop makes them: a day reaches the service
// once, whatever becomes of the reply, and an error that ends the step is named.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "glavna/glavna_forma.h"
#include "glavna/moduli_programa.h"
#include "platform/date_time.h"
#include "platform/task_pool.h"
#include "services/globalne_vrednosti.h"
#include "support/datamodules/prodaja.h"
#include "support/env_setting.h"
#include "support/glavna/dan_prodaje.h"
#include "support/glavna/prozor_zapis.h"

namespace glavna_test {
namespace {

class PazarTest : public test_moduli::ProdajaTest {
protected:
    void SetUp() override {
        ProdajaTest::SetUp();
        Lokalno(kDanSaRacunom);
        forma_ = std::make_unique<TGlavnaForma>(moduli_, prozor_, pool_);
    }
    void TearDown() override {
        forma_.reset();
        ProdajaTest::TearDown();
    }

    // One sales run, as the loop's daily sales step makes it.
    void Prodaja() { forma_->PazarStart(); }

    // The batch GUIDs of the day's inserts that the service received, in order.
    std::vector<std::string> Paketi() { return PoslatiPaketi(Servis()); }
    // The sending log's GRESKA, row by row.
    std::vector<std::string> Dnevnik() const { return Kolona("SELECT GRESKA FROM FISKALNA_DNEVNIK_SLANJA ORDER BY ID"); }
    // The receipt's send state, then its lines'.
    std::vector<std::string> Stanja() const {
        return Kolona("SELECT POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ = 301 UNION ALL "
                      "SELECT POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE IDZG = 301");
    }
    // The service takes the batch in with the receipt's takings: its confirmation.
    void Prihvati(const std::string& guid, const char* pazar = "15.00") {
        Servis().State().SetVerdict(guid, R"("")");
        Servis().State().SetTotal(guid, pazar);
    }
    // The batches the service holds now.
    std::vector<std::string> Drzi() { return Servis().State().HeldGuids(); }
    // Where in the requests the service received the request of that path for the batch
    // is; -1 when there is none.
    int Mesto(const std::string& putanja, const std::string& guid) {
        const auto zahtevi = Servis().Requests();
        for (std::size_t i = 0; i < zahtevi.size(); ++i)
            if (zahtevi[i].path == putanja && zahtevi[i].body.find(guid) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    // Level-3 lines from the mark on.
    std::vector<std::string> Kriticne(std::size_t oznaka) {
        std::vector<std::string> linije;
        for (const auto& unos : O().Log().Entries(oznaka))
            if (unos.level == "Critical") linije.push_back(unos.text);
        return linije;
    }
    // Two more runs: the batch is confirmed, the day went once, as that batch, and its
    // receipt and lines are marked sent.
    void PotvrdjenJednom(const std::string& guid) {
        Prodaja();
        Prodaja();
        EXPECT_EQ(Paketi(), std::vector<std::string>{guid});
        EXPECT_EQ(Dnevnik(), std::vector<std::string>{"0"});
        EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
    }
    // A trigger makes the local database refuse to mark a receipt sent.
    void OdbijOznakuPoslat(bool odbij) {
        Lokalno(odbij ? "CREATE EXCEPTION NE_MOZE 'zakljucano';"
                        "SET TERM ^ ; CREATE TRIGGER ZABRANA FOR MP_FISK_Z BEFORE UPDATE AS BEGIN "
                        "IF (NEW.POSLATOUKNJIGOVODSTVO = 'D') THEN EXCEPTION NE_MOZE; END^ SET TERM ; ^"
                      : "DROP TRIGGER ZABRANA;");
        Konekcije->LC.Close();  // so that the local connection sees the change
    }

    // A paid receipt of 15 (one line, an article in stock) of the day that many days back,
    // in that send state and batch (SQL literals).
    std::string Racun(int idz, int dana, const std::string& stanje = "'N'", const std::string& guid = "NULL") const {
        const std::string id = std::to_string(idz), datum = "CURRENT_DATE - " + std::to_string(dana);
        return "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, "
               "SIFRA_DOKUMENTA, FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, KES, IZNOS, "
               "GUID_SLANJA) VALUES (" + id + ", " + datum + ", " + datum + ", " + stanje + ", 'Y', 12, 7010, 1, " +
               id + ", 1, 31, 'AB12-" + id + "', 15, 15, " + guid + ");\n"
               "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (" + id + ", " + id + ", 'AB12-" +
               id + "', 'Normal');\n"
               "INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, "
               "SIFRA_POREZA, PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (" + id + "1, " + id + ", 15, " + datum +
               ", 12, 101, 3, 20, 5, 1, 'Y', 'N');\n"
               "UPDATE OR INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA) "
               "VALUES (12, 101, EXTRACT(YEAR FROM " + datum + "), 50, 5) MATCHING (SIFRA_MAGACINA, SIFRA_ROBE, GODINA);\n";
    }
    // Receipts of a day that many days back, whose fourth batch ("PARKIRAN-<days>") the
    // service never wrote: parked, started at pocetak, its receipts back to unsent.
    void VracenDan(int dana, int racuna = 1, const std::string& pocetak = "DATEADD(-2 HOUR TO CURRENT_TIMESTAMP)") {
        const std::string datum = "CURRENT_DATE - " + std::to_string(dana);
        const std::string guid = "'PARKIRAN-" + std::to_string(dana) + "'";
        std::string sql;
        for (int i = 0; i < racuna; ++i) sql += Racun(400 + dana + 100 * i, dana, "'N'", guid);
        for (int pokusaj = 1; pokusaj <= 4; ++pokusaj)
            sql += "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, GUID_SLANJA, "
                   "VREME_POCETKA) VALUES (" + std::to_string(9000 + dana * 10 + pokusaj) + ", " + datum + ", 12, " +
                   (pokusaj < 4 ? "351, NULL" : "1151, " + guid) + ", " + pocetak + ");\n";
        Lokalno(sql);
    }
    // Central receipts under the batch's GUID, each with one payment of that amount.
    void CentralniRacuni(const std::string& guid, int broj, const char* iznos = "15") {
        std::string sql;
        for (int i = 0; i < broj; ++i) {
            const std::string id = std::to_string(++centralni_);
            sql += "INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (" + id + ", '" + guid + "');\n"
                   "INSERT INTO TBLNOV_PLACANJE (ID, IDNOVCANO, IZNOS) VALUES (" + id + ", " + id + ", " + iznos +
                   ");\n";
        }
        O().Central().RunSql(sql + "COMMIT;");
    }
    // The test's receipts of the day that many days back: "IDZ state", by IDZ.
    std::vector<std::string> StanjaDana(int dana) const {
        return Kolona("SELECT IDZ || ' ' || POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ >= 300 AND "
                      "DATUMDPO = CURRENT_DATE - " + std::to_string(dana) + " ORDER BY IDZ");
    }
    // The receipt groups (not their postings) that the insert of the batch carried.
    int RacunaUPaketu(const std::string& guid) {
        int broj = 0;
        for (const auto& zahtev : Servis().Requests()) {
            const auto telo = zahtev.Json();
            if (zahtev.path != "/sinhro/insert" || !telo) continue;
            for (const auto& clan : telo->members)
                if (clan.first.rfind(guid + "~", 0) == 0 && clan.first.find("izvod") == std::string::npos) ++broj;
        }
        return broj;
    }
    // Level-3 lines from the mark on that begin so.
    std::vector<std::string> Linije(std::size_t oznaka, const std::string& pocetak) {
        std::vector<std::string> linije;
        for (const std::string& l : Kriticne(oznaka))
            if (l.rfind(pocetak, 0) == 0) linije.push_back(l);
        return linije;
    }
    // Three paid receipts of 15 (IDZ 310 to 312) of the day that many days back, in those
    // send states and that batch (SQL literals), their lines 'P' as the point of sale
    // writes them; the shop's receipt 301 counts as sent.
    void TriRacuna(int dana, const std::vector<std::string>& stanja = {"'N'", "'N'", "'N'"},
                   const std::string& guid = "NULL") const {
        std::string sql = "UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ = 301;\n";
        for (int i = 0; i < 3; ++i) sql += Racun(310 + i, dana, stanja.at(i), guid);
        Lokalno(sql + "UPDATE JQ_OBRACUN SET POSLATOUKNJIGOVODSTVO = 'P' WHERE IDZG BETWEEN 310 AND 312;");
    }
    // Their send states, then their lines'.
    std::vector<std::string> TriStanja() const {
        return Kolona("SELECT POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ BETWEEN 310 AND 312 ORDER BY IDZ");
    }
    std::vector<std::string> TriStavke() const {
        return Kolona("SELECT POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE IDZG BETWEEN 310 AND 312 ORDER BY IDZG");
    }
    static std::vector<std::string> Tri(const char* stanje) { return std::vector<std::string>(3, stanje); }
    static std::string Dan(int dana) {
        return platform::DateToStr(platform::DateTime(platform::DateTime::Today().Days() - dana));
    }

    ModuliPrograma moduli_;
    ProzorZapis prozor_;
    platform::TaskPool pool_;
    std::unique_ptr<TGlavnaForma> forma_;
    int centralni_ = 0;
};

// What the service says of the batch while it still works on it.
struct Cekanje {
    const char* naziv;
    const char* presuda;  // raw JSON; nullptr: the batch is left out of the reply
};

void PrintTo(const Cekanje& cekanje, std::ostream* izlaz) { *izlaz << cekanje.naziv; }

class IzgubljenOdgovorTest : public PazarTest, public ::testing::WithParamInterface<Cekanje> {};

// The service took the day in, but its reply never came back: the batch waits at 2 with
// its receipts 'P' until the service confirms it, and the day is not sent again.
TEST_P(IzgubljenOdgovorTest, ADayWhoseReplyWasLostIsSentOnceAndMarkedSentWhenConfirmed) {
    Servis().SetReply("/sinhro/insert", fakes::Reply::Drop());
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    const auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 1u);
    const std::string guid = poslati[0];
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"2"});
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"P", "P", "P"}));

    if (GetParam().presuda) Servis().State().SetVerdict(guid, GetParam().presuda);
    for (int pokusaj = 0; pokusaj < 2; ++pokusaj) Prodaja();
    EXPECT_EQ(Paketi(), std::vector<std::string>{guid}) << "the day went again while its batch waited";
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"2"});

    Prihvati(guid);
    PotvrdjenJednom(guid);
    EXPECT_TRUE(Servis().State().DeletedGuids().empty());
}

INSTANTIATE_TEST_SUITE_P(Servis, IzgubljenOdgovorTest,
                         ::testing::Values(Cekanje{"NotNamedYet", nullptr}, Cekanje{"Working", R"("START")"},
                                           Cekanje{"Queued", R"("RED")"}),
                         [](const ::testing::TestParamInfo<Cekanje>& slucaj) { return slucaj.param.naziv; });

// A batch the service refused never arrived: the next run settles it ("NP" and nothing
// in the central database), withdraws it and sends the day again as a new batch.
TEST_F(PazarTest, ADayTheServiceRefusedIsSentAgainInTheNextRun) {
    Servis().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    ASSERT_EQ(Paketi().size(), 1u);
    const std::string prvi = Paketi()[0];
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"P", "P", "P"}));

    Prodaja();
    const auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 2u);
    EXPECT_EQ(poslati[0], prvi);
    EXPECT_NE(poslati[1], prvi);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "2"}));
    EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>{prvi});
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
}

// A day whose receipts net to 0 (here one of no value) has the same central takings as
// a day the centre never received.
constexpr const char* kDanBezVrednosti =
    "UPDATE MP_FISK_Z SET KES = 0, IZNOS = 0 WHERE IDZ = 301;"
    "UPDATE JQ_OBRACUN SET IZNOS = 0, CENA = 0 WHERE IDZG = 301;";

// Refused, the batch never reached the centre: the next run learns it did not arrive
// ("NP" and no receipt of it in the central database), withdraws it and sends the day
// again, which the service then holds once and confirms.
TEST_F(PazarTest, AZeroTotalDayTheServiceNeverReceivedIsSentAgainAndHeldOnce) {
    Lokalno(kDanBezVrednosti);
    Servis().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    ASSERT_EQ(Paketi().size(), 1u);
    EXPECT_EQ(Drzi(), std::vector<std::string>{});

    Prodaja();
    const auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 2u) << "the day was taken for sent; receipt and lines: "
                                  << ::testing::PrintToString(Stanja());
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "2"}));
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[1]});

    Prihvati(poslati[1], "0");
    Prodaja();
    Prodaja();
    EXPECT_EQ(Paketi(), poslati);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "0"}));
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[1]});
}

// The reply was lost and the service's list does not have the batch ("NP"), but the
// central database holds its receipt: the batch settles at 0 and the day is sent.
TEST_F(PazarTest, AZeroTotalDayTheCentreHoldsSettlesAtZeroWithItsReceiptsSent) {
    Lokalno(kDanBezVrednosti);
    Servis().SetReply("/sinhro/insert", fakes::Reply::Drop());
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    ASSERT_EQ(Paketi().size(), 1u);
    const std::string guid = Paketi()[0];
    Servis().State().SetVerdict(guid, R"("NP")");
    O().Central().RunSql("INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (1, '" + guid + "');\nCOMMIT;");

    PotvrdjenJednom(guid);
    EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>{});
}

// The service took the day, but the shop could not mark it sent: the upload fails with a
// line naming the batch, and the batch waits for its confirmation, which marks the
// receipts once the database lets it; the day is not sent again meanwhile.
TEST_F(PazarTest, ASentDayThatCannotBeMarkedFailsAndIsNotSentAgain) {
    OdbijOznakuPoslat(true);
    const std::size_t oznaka = O().Log().Mark();
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    EXPECT_FALSE(m.PosaljiPodatkeInterno(12, platform::DateTime(platform::DateTime::Today().Days() - 2)));
    ASSERT_EQ(Paketi(), std::vector<std::string>{m.GUID_SLANJA});
    const std::string guid = m.GUID_SLANJA;
    const auto linije = Kriticne(oznaka);
    EXPECT_TRUE(std::any_of(linije.begin(), linije.end(), [&](const std::string& l) {
        return l.find("AzurirajStatusPosleSlanja") != std::string::npos && l.find(guid) != std::string::npos;
    })) << "no level-3 line names the batch";
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"P", "P", "P"}));
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"2"});

    // Confirmed while the database still refuses: the batch waits, named in the log.
    Prihvati(guid);
    const std::size_t druga = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Paketi(), std::vector<std::string>{guid});
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"2"});
    const auto potvrda = Kriticne(druga);
    EXPECT_TRUE(std::any_of(potvrda.begin(), potvrda.end(),
                            [&](const std::string& l) { return l.rfind("GUID: " + guid + " ", 0) == 0; }));

    OdbijOznakuPoslat(false);
    PotvrdjenJednom(guid);
}

// How the service fails a day whose every insert it answers, but which it never writes.
struct NikadNeDrzi {
    const char* naziv;
    const char* presuda;  // raw JSON for every batch; nullptr: the reply leaves it out
    const char* pazar;    // raw JSON of its takings; nullptr: none
    bool satiProsli;      // each waiting batch started seven hours ago: past the bound
    const char* povucen;  // the state of each of the first three batches
    const char* parkiran; // the fourth batch's state
    bool odlozen;         // its day then waits an hour
};

void PrintTo(const NikadNeDrzi& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class NikadNeDrziTest : public PazarTest, public ::testing::WithParamInterface<NikadNeDrzi> {
protected:
    void Prodaja() {
        if (GetParam().satiProsli)
            Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-7 HOUR TO CURRENT_TIMESTAMP) "
                    "WHERE GRESKA = 2;");
        PazarTest::Prodaja();
    }
    // The day's level-3 lines of the runs from the mark on that name it as a day the centre
    // does not have.
    std::vector<std::string> Najave(std::size_t oznaka) {
        std::vector<std::string> linije;
        for (const std::string& l : Kriticne(oznaka))
            if (l.rfind("Dan koji centrala nema ", 0) == 0) linije.push_back(l);
        return linije;
    }
    const std::string dan_ =
        platform::DateToStr(platform::DateTime(platform::DateTime::Today().Days() - 2)) + " magacin: 12";
    const std::string ceka_ = "Dan koji centrala nema ceka sat od poslednjeg slanja: " + dan_;
    const std::string ponovo_ = "Dan koji centrala nema ponovo ide na slanje: " + dan_;
};

// The service answers every insert of the day, so its receipt is marked sent each time,
// but the centre never holds it. Three tries are withdrawn; the fourth is parked and,
// the centre holding none of it, deleted at the service with its receipt back to
// unsent: the status counts the day, which goes again an hour after its last batch
// started (at once past the six-hour bound), named in each run, until the service
// writes it once.
TEST_P(NikadNeDrziTest, ADayTheCentreNeverHoldsIsNotLeftSentAndGoesAgain) {
    const NikadNeDrzi& slucaj = GetParam();
    if (slucaj.presuda) Servis().State().SetVerdict("*", slucaj.presuda);
    if (slucaj.pazar) Servis().State().SetTotal("*", slucaj.pazar);
    for (int pokusaj = 1; pokusaj <= 4; ++pokusaj) Prodaja();
    ASSERT_EQ(Paketi().size(), 4u);
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));

    std::size_t oznaka = O().Log().Mark();
    Prodaja();
    auto poslati = Paketi();
    EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>(poslati.begin(), poslati.begin() + 4));
    if (slucaj.odlozen) {
        EXPECT_EQ(poslati.size(), 4u);
        EXPECT_EQ(Dnevnik(), (std::vector<std::string>{slucaj.povucen, slucaj.povucen, slucaj.povucen, slucaj.parkiran}));
        EXPECT_EQ(Stanja().at(0), "N") << "the day the centre does not hold was left sent";
        EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 1);
        EXPECT_EQ(Drzi(), std::vector<std::string>{});
        EXPECT_EQ(Najave(oznaka), std::vector<std::string>{ceka_});

        oznaka = O().Log().Mark();
        Prodaja();
        EXPECT_EQ(Paketi().size(), 4u) << "the day went again within the hour";
        EXPECT_EQ(Najave(oznaka), std::vector<std::string>{ceka_});

        Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-61 MINUTE TO VREME_POCETKA);");
        oznaka = O().Log().Mark();
        Prodaja();
        poslati = Paketi();
    }
    ASSERT_EQ(poslati.size(), 5u);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{slucaj.povucen, slucaj.povucen, slucaj.povucen, slucaj.parkiran, "2"}));
    EXPECT_EQ(Najave(oznaka), std::vector<std::string>{ponovo_});
    EXPECT_LT(Mesto("/sinhro/brisiPazar", poslati[3]), Mesto("/sinhro/insert", poslati[4]));
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[4]});

    Prihvati(poslati[4]);
    oznaka = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Paketi(), poslati);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{slucaj.povucen, slucaj.povucen, slucaj.povucen, slucaj.parkiran, "0"}));
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 0);
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[4]});
    EXPECT_EQ(Najave(oznaka), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Servis, NikadNeDrziTest,
    ::testing::Values(NikadNeDrzi{"NotArrived", R"("NP")", nullptr, false, "351", "1151", true},
                      NikadNeDrzi{"NoTakings", R"("")", "0", false, "352", "1152", true},
                      NikadNeDrzi{"NeverAnsweredPastSixHours", nullptr, nullptr, true, "351", "1151", false}),
    [](const ::testing::TestParamInfo<NikadNeDrzi>& slucaj) { return slucaj.param.naziv; });

// A day the service keeps with other takings than the shop's is parked as before: its
// batch stays at the service, its receipt sent, and the day does not go again.
TEST_F(PazarTest, AParkedBatchTheCentreHoldsWithOtherTakingsStaysSent) {
    Servis().State().SetVerdict("*", R"("")");
    Servis().State().SetTotal("*", "10.00");
    // The centre keeps a receipt of every batch it takes in.
    int id = 900;
    Servis().OnRequest([this, &id](const fakes::RecordedRequest& zahtev) {
        const auto telo = zahtev.Json();
        if (zahtev.path != "/sinhro/insert" || !telo || telo->members.empty()) return;
        const std::string& grupa = telo->members.front().first;
        O().Central().RunSql("INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (" + std::to_string(++id) +
                             ", '" + grupa.substr(0, grupa.find('~')) + "');\nCOMMIT;");
    });
    for (int pokusaj = 1; pokusaj <= 7; ++pokusaj) Prodaja();
    Servis().OnRequest(nullptr);
    const auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 4u);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"352", "352", "352", "1152"}));
    EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 0);
    EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>(poslati.begin(), poslati.begin() + 3));
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[3]});
}

// Older days the service keeps failing, each already parked once with its receipt back
// to unsent, and how often the loop comes to the daily sales.
struct UpornoNeuspeli {
    const char* naziv;
    int dana;    // such days, the oldest of the shop
    int minuta;  // between two runs
};

void PrintTo(const UpornoNeuspeli& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class UpornoNeuspeliTest : public PazarTest, public ::testing::WithParamInterface<UpornoNeuspeli> {};

// Days the service keeps failing go again after their wait, but never in place of a day
// that has not failed, and each in its turn: however many there are and however seldom
// the loop comes, the shop's newer day reaches the service within a few runs, and every
// failing day is offered again, not only the oldest.
TEST_P(UpornoNeuspeliTest, DaysTheServiceKeepsFailingHoldBackNeitherANewerDayNorEachOther) {
    const UpornoNeuspeli& slucaj = GetParam();
    for (int dan = 0; dan < slucaj.dana; ++dan) VracenDan(10 + dan);
    Servis().State().SetVerdict("*", R"("NP")");
    const auto run = [&] {
        Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-" + std::to_string(slucaj.minuta) +
                " MINUTE TO VREME_POCETKA);");
        Prodaja();
    };
    const std::string novi = "SELECT GUID_SLANJA FROM FISKALNA_DNEVNIK_SLANJA WHERE DATUM = CURRENT_DATE - 2";
    for (int pokusaj = 1; pokusaj <= 6 && Kolona(novi).empty(); ++pokusaj) run();
    ASSERT_EQ(Kolona(novi).size(), 1u) << "the newer day never went";

    Prihvati(Kolona(novi).at(0));
    for (int pokusaj = 1; pokusaj <= 2 * slucaj.dana + 2; ++pokusaj) run();
    EXPECT_EQ(Vrednost("SELECT COUNT(DISTINCT DATUM) FROM FISKALNA_DNEVNIK_SLANJA WHERE DATUM < CURRENT_DATE - 2 "
                       "AND GUID_SLANJA NOT STARTING WITH 'PARKIRAN'"),
              std::to_string(slucaj.dana))
        << "a failing day was never offered again";
    EXPECT_EQ(Kolona("SELECT GRESKA FROM FISKALNA_DNEVNIK_SLANJA WHERE DATUM = CURRENT_DATE - 2"),
              std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(
    Petlja, UpornoNeuspeliTest,
    ::testing::Values(UpornoNeuspeli{"TwoDaysRunsFiveMinutesApart", 2, 5},
                      UpornoNeuspeli{"TwoDaysRunsHalfAnHourApart", 2, 30},
                      UpornoNeuspeli{"OneDayHourlyRuns", 1, 61}, UpornoNeuspeli{"ThreeDaysHourlyRuns", 3, 61}),
    [](const ::testing::TestParamInfo<UpornoNeuspeli>& slucaj) { return slucaj.param.naziv; });

// Why a batch still waits for its confirmation six hours after it started.
enum class Razlog {
    NeOznacen,  // confirmed, but the local database refuses to mark its receipts sent
    URadu,      // the service keeps answering "START"
    Cuti,       // the service holds it, but never answers for it
};

struct PrekoRoka {
    const char* naziv;
    Razlog razlog;
    int pomakSati;  // of the program's clock against the server's
};

void PrintTo(const PrekoRoka& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class PrekoRokaTest : public PazarTest, public ::testing::WithParamInterface<PrekoRoka> {
protected:
    void SetUp() override {
        PazarTest::SetUp();
        if (GetParam().pomakSati != 0) PomeriSat(GetParam().pomakSati);
    }
    void TearDown() override {
        PazarTest::TearDown();
        zona_.reset();
        tzset();
    }

    // The program's clock set that many hours from the server's, through its time zone,
    // as a shop computer with a wrong clock or zone has it.
    void PomeriSat(int sati) {
        const long serverMinuta = std::stol(Vrednost(
            "SELECT DATEDIFF(MINUTE FROM TIMESTAMP '1970-01-01 00:00' TO CURRENT_TIMESTAMP) FROM RDB$DATABASE"));
        const long istocno = (serverMinuta - static_cast<long>(std::time(nullptr) / 60)) + sati * 60L;
        const long zapadno = -istocno;
        char zona[32];
        std::snprintf(zona, sizeof zona, "KOL%c%02ld:%02ld", zapadno < 0 ? '-' : '+', std::labs(zapadno) / 60,
                      std::labs(zapadno) % 60);
        zona_.emplace("TZ", zona);
        tzset();
    }
    // The batch's day as the log writes it.
    std::string DatumPaketa() const {
        const auto delovi = Kolona("SELECT EXTRACT(YEAR FROM DATUM) || ' ' || EXTRACT(MONTH FROM DATUM) || ' ' || "
                                   "EXTRACT(DAY FROM DATUM) FROM FISKALNA_DNEVNIK_SLANJA ORDER BY ID ROWS 1");
        int godina = 0, mesec = 0, dan = 0;
        std::sscanf(delovi.at(0).c_str(), "%d %d %d", &godina, &mesec, &dan);
        return platform::DateToStr(platform::DateTime::EncodeDate(godina, mesec, dan));
    }

private:
    std::optional<test_support::EnvSetting> zona_;
};

// Past six hours a batch the service names keeps its day, with one line a run that names
// it, until the service's word settles it; one the service never answers for is deleted
// at the service before its day goes again, once. The program's clock has no say: a
// batch's start is the server's time.
TEST_P(PrekoRokaTest, ABatchWaitingPastSixHoursKeepsItsDayUntilTheServiceSettlesIt) {
    const Razlog razlog = GetParam().razlog;
    if (razlog == Razlog::NeOznacen) OdbijOznakuPoslat(true);
    else Servis().SetReply("/sinhro/insert", fakes::Reply::Drop());
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    ASSERT_EQ(Paketi().size(), 1u);
    const std::string guid = Paketi()[0];
    EXPECT_EQ(Kolona("SELECT IIF(ABS(DATEDIFF(MINUTE FROM VREME_POCETKA TO CURRENT_TIMESTAMP)) < 5, 'server', "
                     "VREME_POCETKA) FROM FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"server"});
    if (razlog == Razlog::NeOznacen) Prihvati(guid);
    if (razlog == Razlog::URadu) Servis().State().SetVerdict(guid, R"("START")");
    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-7 HOUR TO CURRENT_TIMESTAMP);");
    const std::string linija =
        "Paket ceka potvrdu duze od 6 sati, dan se ne salje ponovo: " + DatumPaketa() + " GUID: " + guid;

    for (int pokusaj = 1; pokusaj <= 3; ++pokusaj) {
        SCOPED_TRACE("run " + std::to_string(pokusaj));
        const std::size_t oznaka = O().Log().Mark();
        Prodaja();
        const auto linije = Kriticne(oznaka);
        const auto brojLinija = std::count(linije.begin(), linije.end(), linija);
        if (razlog != Razlog::Cuti) {
            EXPECT_EQ(Paketi(), std::vector<std::string>{guid}) << "the day went again while its batch waited";
            EXPECT_EQ(Dnevnik(), std::vector<std::string>{"2"});
            EXPECT_EQ(brojLinija, 1) << ::testing::PrintToString(linije);
            continue;
        }
        EXPECT_EQ(brojLinija, 0);
        const auto poslati = Paketi();
        ASSERT_EQ(poslati.size(), 2u);
        EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "2"}));
        EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>{guid});
        EXPECT_LT(Mesto("/sinhro/brisiPazar", guid), Mesto("/sinhro/insert", poslati[1]));
        EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[1]});
    }

    if (razlog == Razlog::Cuti) {
        const std::string novi = Paketi()[1];
        Prihvati(novi);
        Prodaja();
        EXPECT_EQ(Paketi(), (std::vector<std::string>{guid, novi}));
        EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "0"}));
        EXPECT_EQ(Stanja(), (std::vector<std::string>{"D", "D", "D"}));
        return;
    }
    if (razlog == Razlog::NeOznacen) OdbijOznakuPoslat(false);
    Prihvati(guid);
    PotvrdjenJednom(guid);
}

INSTANTIATE_TEST_SUITE_P(
    Razlozi, PrekoRokaTest,
    ::testing::Values(PrekoRoka{"NotMarked", Razlog::NeOznacen, 0}, PrekoRoka{"Working", Razlog::URadu, 0},
                      PrekoRoka{"NeverAnswered", Razlog::Cuti, 0},
                      PrekoRoka{"NotMarkedClockBehind", Razlog::NeOznacen, -6},
                      PrekoRoka{"WorkingClockBehind", Razlog::URadu, -6},
                      PrekoRoka{"NeverAnsweredClockBehind", Razlog::Cuti, -6},
                      PrekoRoka{"NeverAnsweredClockAhead", Razlog::Cuti, 6}),
    [](const ::testing::TestParamInfo<PrekoRoka>& slucaj) { return slucaj.param.naziv; });

// An error that leaves the day's upload ends the step with one level-3 line that says
// what went wrong.
class PrekidTest;
struct Prekid {
    const char* naziv;
    std::function<void(PrekidTest&)> priprema;
    const char* linija;  // the beginning of the step's one level-3 line
};

void PrintTo(const Prekid& prekid, std::ostream* izlaz) { *izlaz << prekid.naziv; }

class PrekidTest : public PazarTest, public ::testing::WithParamInterface<Prekid> {
public:
    using PazarTest::Lokalno;
    using PazarTest::O;
    using PazarTest::Servis;
};

TEST_P(PrekidTest, AnErrorThatLeavesTheUploadEndsTheStepWithOneLine) {
    GetParam().priprema(*this);
    const std::size_t oznaka = O().Log().Mark();
    Prodaja();
    const auto linije = Kriticne(oznaka);
    ASSERT_EQ(linije.size(), 1u) << (linije.empty() ? "no line" : linije[0]);
    EXPECT_EQ(linije[0].rfind(GetParam().linija, 0), 0u) << linije[0];
    EXPECT_EQ(Paketi(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Greske, PrekidTest,
    ::testing::Values(
        // The port goes from the configuration after the check of earlier batches read it.
        Prekid{"ThePort",
               [](PrekidTest& test) {
                   test.Lokalno("INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, VREME_POCETKA, "
                                "IZNOS, GUID_SLANJA) VALUES (1, CURRENT_DATE - 9, 12, 2, CURRENT_TIMESTAMP, 0, 'RANIJI');");
                   test.Servis().State().SetVerdict("RANIJI", R"("START")");
                   test.Servis().OnRequest([&test](const fakes::RecordedRequest& zahtev) {
                       if (zahtev.path != "/sinhro/provera") return;
                       test.O().Config().Remove("udaljeno", "sinhroApiPort");
                       test.O().WriteConfig();
                   });
               },
               "PazarStart 2 = Kljuc sinhroApiPort ne postoji"},
        Prekid{"TheMarkingsConnection",
               [](PrekidTest& test) {
                   test.O().Config().Remove("FB", "dbKonekcija");
                   test.O().WriteConfig();
               },
               "PazarStart 2 = Greska pri citanju konfiga1: "},
        Prekid{"TheReceiptList",
               [](PrekidTest& test) {
                   test.Lokalno("DROP PROCEDURE JQ_RACUNIN;");
                   Konekcije->LC.Close();
               },
               "PazarStart 1 = "},
        // The abort of a shop without a warehouse has written its own line.
        Prekid{"NoWarehouse", [](PrekidTest&) { SIFRA_MAGACINA = 0; }, "Proverite da li je definisan magacin!"}),
    [](const ::testing::TestParamInfo<Prekid>& slucaj) { return slucaj.param.naziv; });

// What a delete the service carries out leaves of the batches in the central database.
constexpr const char* kBrisanje = "DELETE FROM TBLNOV_PLACANJE; DELETE FROM TBLNOVCANO;\nCOMMIT;";

// How much of a day's fourth batch the centre holds: the day has three receipts (45.00),
// every insert is answered and the service's list never has a batch ("NP").
struct DeoPaketa {
    const char* naziv;
    int drzanih;          // central receipts under the fourth batch's GUID
    const char* placanje; // the payment of each
    bool vracen;          // deleted, its receipts back to unsent, the day goes again whole
};

void PrintTo(const DeoPaketa& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class DeoPaketaTest : public PazarTest, public ::testing::WithParamInterface<DeoPaketa> {};

// A parked batch stays at the service with its receipts sent only when the centre holds
// every receipt of it; its takings may differ. Held in part, it is deleted like one held
// not at all, and after its hour the day goes again with all its receipts.
TEST_P(DeoPaketaTest, AParkedBatchStaysSentOnlyWhenTheCentreHoldsEveryReceiptOfIt) {
    const DeoPaketa& slucaj = GetParam();
    Lokalno(Racun(302, 2) + Racun(303, 2));
    Servis().State().SetVerdict("*", R"("NP")");
    int umetanja = 0;
    Servis().OnRequest([this, &slucaj, &umetanja](const fakes::RecordedRequest& zahtev) {
        // A delete is carried out: the centre holds nothing of the batches then.
        if (zahtev.path == "/sinhro/brisiPazar") O().Central().RunSql(kBrisanje);
        const auto telo = zahtev.Json();
        if (zahtev.path != "/sinhro/insert" || !telo || telo->members.empty() || ++umetanja != 4) return;
        const std::string& grupa = telo->members.front().first;
        CentralniRacuni(grupa.substr(0, grupa.find('~')), slucaj.drzanih, slucaj.placanje);
    });
    const std::size_t oznaka = O().Log().Mark();
    for (int pokusaj = 1; pokusaj <= 5; ++pokusaj) Prodaja();
    Servis().OnRequest(nullptr);
    auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 4u);
    EXPECT_EQ(RacunaUPaketu(poslati[3]), 3);
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"351", "351", "351", "1151"}));
    const std::vector<std::string> stanja = slucaj.vracen ? std::vector<std::string>{"301 N", "302 N", "303 N"}
                                                          : std::vector<std::string>{"301 D", "302 D", "303 D"};
    EXPECT_EQ(StanjaDana(2), stanja);
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), slucaj.vracen ? 1 : 0);
    EXPECT_EQ(Linije(oznaka, "Centrala nema sve racune paketa, dan se ponovo salje: "),
              slucaj.vracen ? std::vector<std::string>{"Centrala nema sve racune paketa, dan se ponovo salje: " + Dan(2) +
                                                       " GUID: " + poslati[3]}
                            : std::vector<std::string>{});

    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-61 MINUTE TO VREME_POCETKA);");
    Prodaja();
    poslati = Paketi();
    if (!slucaj.vracen) {
        EXPECT_EQ(poslati.size(), 4u);
        EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>(poslati.begin(), poslati.begin() + 3));
        EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[3]});
        return;
    }
    ASSERT_EQ(poslati.size(), 5u) << "the rest of the day never went";
    EXPECT_EQ(RacunaUPaketu(poslati[4]), 3);
    EXPECT_EQ(Servis().State().DeletedGuids(), std::vector<std::string>(poslati.begin(), poslati.begin() + 4));
    EXPECT_LT(Mesto("/sinhro/brisiPazar", poslati[3]), Mesto("/sinhro/insert", poslati[4]));
    EXPECT_EQ(Drzi(), std::vector<std::string>{poslati[4]});
}

INSTANTIATE_TEST_SUITE_P(Centar, DeoPaketaTest,
                         ::testing::Values(DeoPaketa{"HeldInPart", 1, "15", true},
                                           DeoPaketa{"HeldWholeWithOtherTakings", 3, "10", false}),
                         [](const ::testing::TestParamInfo<DeoPaketa>& slucaj) { return slucaj.param.naziv; });

// What the centre holds of a returned day's earlier batch (two receipts) when the day's
// hour is over; a delete sent for it is carried out.
struct RanijiPaket {
    const char* naziv;
    int drzanih;
    std::vector<std::string> stanja;  // of the day's receipts after the first run
    bool obrisan;                     // the first run deleted it once more
    const char* linija;               // the first run's line naming it; nullptr: none
    std::size_t paketa;               // the day's new batches after the second run
};

void PrintTo(const RanijiPaket& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class RanijiPaketTest : public PazarTest, public ::testing::WithParamInterface<RanijiPaket> {};

// A returned day goes again only when the centre verifiably holds none of its earlier
// batch, asked just before it would go: held whole, its receipts are sent after all and
// the day does not go again; held in part, the batch is deleted once more and the day
// waits for a run that finds nothing of it.
TEST_P(RanijiPaketTest, AReturnedDayGoesAgainOnlyWhenTheCentreHoldsNoneOfItsEarlierBatch) {
    const RanijiPaket& slucaj = GetParam();
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ = 301;");
    VracenDan(10, 2);
    CentralniRacuni("PARKIRAN-10", slucaj.drzanih);
    Servis().OnRequest([this](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path == "/sinhro/brisiPazar") O().Central().RunSql(kBrisanje);
    });

    const std::size_t oznaka = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Paketi().size(), slucaj.drzanih == 0 ? 1u : 0u) << "the day went while the centre held its batch";
    EXPECT_EQ(StanjaDana(10), slucaj.stanja);
    EXPECT_EQ(Servis().State().DeletedGuids(),
              slucaj.obrisan ? std::vector<std::string>{"PARKIRAN-10"} : std::vector<std::string>{});
    const std::string naziv = Dan(10) + " magacin: 12 GUID: PARKIRAN-10";
    EXPECT_EQ(Linije(oznaka, "Centrala "),
              slucaj.linija ? std::vector<std::string>{slucaj.linija + naziv} : std::vector<std::string>{});

    Prodaja();
    Servis().OnRequest(nullptr);
    EXPECT_EQ(Paketi().size(), slucaj.paketa);
    if (slucaj.paketa == 1) {
        EXPECT_EQ(RacunaUPaketu(Paketi()[0]), 2);
    }
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Centar, RanijiPaketTest,
    ::testing::Values(RanijiPaket{"HeldNone", 0, {"410 D", "510 D"}, false, nullptr, 1},
                      RanijiPaket{"HeldWhole", 2, {"410 D", "510 D"}, false,
                                  "Centrala ipak ima ceo paket, dan se ne salje ponovo: ", 0},
                      RanijiPaket{"HeldInPart", 1, {"410 N", "510 N"}, true,
                                  "Centrala ima deo paketa, ponovo obrisan, dan ceka: ", 1}),
    [](const ::testing::TestParamInfo<RanijiPaket>& slucaj) { return slucaj.param.naziv; });

// How the day's fourth insert leaves its receipts 'P' at the shop, and what the centre
// holds of that batch once the day's hour is over.
struct Neoznacen {
    const char* naziv;
    int dana;               // the day's age; 0: today, past the sending hour
    bool izgubljen;         // the insert's reply was lost and the service took it all in,
                            // answering "Duplikat"; else a gateway's 504 while the service
                            // wrote one receipt of three, answering "NP"
    bool brisanjeOdbijeno;  // the service refuses the delete of the run that parks it, once
    int drzanihPosleSata;   // central receipts of that batch when its hour is over
    const char* parkiran;   // its state in the sending log
    const char* linija;     // the line of the last look at the centre; nullptr: none
};

void PrintTo(const Neoznacen& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class NeoznacenTest : public PazarTest, public ::testing::WithParamInterface<Neoznacen> {};

// A day's fourth batch whose insert the shop never saw answered is parked with its
// receipts still 'P'. It takes the road of every returned batch: deleted at the service,
// its receipts back to unsent, its day waits an hour after that batch started and then
// goes, whole, only when the centre holds none of the batch. Held whole by then (the
// delete was not carried out), the receipts and their lines are sent after all; held in
// part (the service's late write went on after the delete), the batch is deleted once
// more and the day waits. The centre never holds the day twice.
TEST_P(NeoznacenTest, AParkedBatchLeftUnmarkedWaitsItsHourAndTheCentreIsAskedAgain) {
    const Neoznacen& slucaj = GetParam();
    TriRacuna(slucaj.dana);
    if (slucaj.dana == 0) {
        Lokalno("UPDATE JQ_FISKAL SET VREME_SLANJA = 20.5;");
        DataModule1->cdsfis.Close();
    }
    Servis().State().SetVerdict("*", slucaj.izgubljen ? R"("Duplikat")" : R"("NP")");
    Servis().State().SetTotal("*", "45.00");
    std::atomic<int> umetanja{0};
    std::atomic<bool> odbijeno{false};
    Servis().OnRequest([this, &slucaj, &umetanja, &odbijeno](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path == "/sinhro/brisiPazar" && !odbijeno) O().Central().RunSql(kBrisanje);
        const auto telo = zahtev.Json();
        if (zahtev.path != "/sinhro/insert" || !telo || telo->members.empty() || ++umetanja != 4) return;
        const std::string& grupa = telo->members.front().first;
        CentralniRacuni(grupa.substr(0, grupa.find('~')), slucaj.izgubljen ? 3 : 1);
    });
    for (int pokusaj = 1; pokusaj <= 3; ++pokusaj) Prodaja();
    Servis().SetReply("/sinhro/insert",
                      slucaj.izgubljen ? fakes::Reply::Drop() : fakes::Reply::With(504, "Gateway Time-out"));
    Prodaja();
    Servis().ClearReply("/sinhro/insert");
    auto poslati = Paketi();
    ASSERT_EQ(poslati.size(), 4u);
    EXPECT_EQ(TriStanja(), Tri("P"));
    const std::string povucen = slucaj.izgubljen ? "353" : "351";
    const std::vector<std::string> povuceni{povucen, povucen, povucen};

    if (slucaj.brisanjeOdbijeno) {
        odbijeno = true;
        Servis().SetReply("/sinhro/brisiPazar", fakes::Reply::With(500, "{}"));
        Prodaja();
        Servis().ClearReply("/sinhro/brisiPazar");
        odbijeno = false;
        EXPECT_EQ(Paketi().size(), 4u);
        EXPECT_EQ(TriStanja(), Tri("P"));
        EXPECT_EQ(Dnevnik(), (std::vector<std::string>{povucen, povucen, povucen,
                                                       std::to_string(std::stoi(slucaj.parkiran) - 1000)}));
    }

    const std::string dan = Dan(slucaj.dana) + " magacin: 12";
    const std::vector<std::string> ceka{"Dan koji centrala nema ceka sat od poslednjeg slanja: " + dan};
    std::size_t oznaka = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Paketi().size(), 4u) << "the parked day went again in the run that parked it";
    EXPECT_EQ(TriStanja(), Tri("N"));
    auto dnevnik = povuceni;
    dnevnik.push_back(slucaj.parkiran);
    EXPECT_EQ(Dnevnik(), dnevnik);
    EXPECT_EQ(Servis().State().DeletedGuids(), poslati);
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 1);
    EXPECT_EQ(Linije(oznaka, "Dan koji centrala nema "), ceka);

    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-50 MINUTE TO VREME_POCETKA);");
    oznaka = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Paketi().size(), 4u) << "the day went again within the hour";
    EXPECT_EQ(Linije(oznaka, "Dan koji centrala nema "), ceka);

    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-11 MINUTE TO VREME_POCETKA);");
    O().Central().RunSql(kBrisanje);
    CentralniRacuni(poslati[3], slucaj.drzanihPosleSata);
    oznaka = O().Log().Mark();
    Prodaja();
    EXPECT_EQ(Linije(oznaka, "Centrala "),
              slucaj.linija ? std::vector<std::string>{slucaj.linija + dan + " GUID: " + poslati[3]}
                            : std::vector<std::string>{});
    if (slucaj.drzanihPosleSata == 3) {
        Prodaja();
        EXPECT_EQ(Paketi().size(), 4u) << "the day went again though the centre holds it";
        EXPECT_EQ(TriStanja(), Tri("D"));
        EXPECT_EQ(TriStavke(), Tri("D"));
        EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 0);
        return;
    }
    if (slucaj.drzanihPosleSata > 0) {
        EXPECT_EQ(Paketi().size(), 4u) << "the day went while the centre held part of its batch";
        const auto obrisani = Servis().State().DeletedGuids();
        EXPECT_EQ(std::count(obrisani.begin(), obrisani.end(), poslati[3]), 2);
        Prodaja();
    }
    poslati = Paketi();
    ASSERT_EQ(poslati.size(), 5u) << "the day never went again";
    EXPECT_EQ(RacunaUPaketu(poslati[4]), 3);

    Prihvati(poslati[4], "45.00");
    Prodaja();
    EXPECT_EQ(Paketi().size(), 5u);
    dnevnik.push_back("0");
    EXPECT_EQ(Dnevnik(), dnevnik);
    EXPECT_EQ(TriStanja(), Tri("D"));
    EXPECT_EQ(TriStavke(), Tri("D"));
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servis, NeoznacenTest,
    ::testing::Values(
        Neoznacen{"GatewayTimeout", 2, false, false, 0, "1151", nullptr},
        Neoznacen{"GatewayTimeoutToday", 0, false, false, 0, "1151", nullptr},
        Neoznacen{"ReplyLostTakenWithAnError", 2, true, false, 0, "1153", nullptr},
        Neoznacen{"DeleteRefusedOnce", 2, false, true, 0, "1151", nullptr},
        Neoznacen{"LateWriteAfterTheDelete", 2, false, false, 1, "1151",
                  "Centrala ima deo paketa, ponovo obrisan, dan ceka: "},
        Neoznacen{"DeleteNotCarriedOut", 2, false, false, 3, "1151",
                  "Centrala ipak ima ceo paket, dan se ne salje ponovo: "}),
    [](const ::testing::TestParamInfo<Neoznacen>& slucaj) { return slucaj.param.naziv; });

// The send states of a failed batch's three receipts when its day's fourth try parks it
// (not all of one state after a failed pass or a change at the point of sale), and how
// many of them the centre holds.
struct Mesani {
    const char* naziv;
    std::vector<std::string> stanja;  // SQL literals
    int drzanih;
    bool ostaje;  // stays at the service with its receipts sent
};

void PrintTo(const Mesani& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class MesaniTest : public PazarTest, public ::testing::WithParamInterface<Mesani> {};

// A parked batch stays at the service only when every receipt of it is marked sent and
// the centre holds every one: any other is deleted there with all its receipts back to
// unsent, and its day waits its hour and then goes whole. No receipt the centre holds
// goes again beside it.
TEST_P(MesaniTest, AParkedBatchGoesBackWholeUnlessItIsSentAndHeldWhole) {
    const Mesani& slucaj = GetParam();
    TriRacuna(10, slucaj.stanja, "'MESANI'");
    std::string sql;
    for (int pokusaj = 1; pokusaj <= 3; ++pokusaj)
        sql += "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES (" +
               std::to_string(9100 + pokusaj) + ", CURRENT_DATE - 10, 12, 351);\n";
    Lokalno(sql + "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, GUID_SLANJA, IZNOS, "
                  "VREME_POCETKA) VALUES (9104, CURRENT_DATE - 10, 12, 151, 'MESANI', 45, "
                  "DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP));");
    CentralniRacuni("MESANI", slucaj.drzanih);
    Servis().OnRequest([this](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path == "/sinhro/brisiPazar") O().Central().RunSql(kBrisanje);
    });

    Prodaja();
    EXPECT_EQ(Paketi(), std::vector<std::string>{}) << "the day went again in the run that parked its batch";
    EXPECT_EQ(TriStanja(), Tri(slucaj.ostaje ? "D" : "N"));
    EXPECT_EQ(Servis().State().DeletedGuids(),
              slucaj.ostaje ? std::vector<std::string>{} : std::vector<std::string>{"MESANI"});
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), slucaj.ostaje ? 0 : 1);

    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-61 MINUTE TO VREME_POCETKA);");
    Prodaja();
    Servis().OnRequest(nullptr);
    if (slucaj.ostaje) {
        EXPECT_EQ(Paketi(), std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(Paketi().size(), 1u) << "the day never went again";
    EXPECT_EQ(RacunaUPaketu(Paketi()[0]), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Stanja, MesaniTest,
    ::testing::Values(Mesani{"UnsentHeldInPart", {"'P'", "'P'", "'P'"}, 1, false},
                      Mesani{"SentAndUnsentHeldWhole", {"'D'", "'P'", "'D'"}, 3, false},
                      Mesani{"UnsentAndReturnedHeldInPart", {"'P'", "'N'", "'P'"}, 1, false},
                      Mesani{"ReturnedHeldNone", {"'N'", "'N'", "'N'"}, 0, false},
                      Mesani{"SentHeldInPart", {"'D'", "'D'", "'D'"}, 2, false},
                      Mesani{"SentHeldWhole", {"'D'", "'D'", "'D'"}, 3, true}),
    [](const ::testing::TestParamInfo<Mesani>& slucaj) { return slucaj.param.naziv; });

// What else stands in a returned day's way when its hour is over by the server's clock.
class UProlazuTest;
struct UProlazu {
    const char* naziv;
    std::function<void(UProlazuTest&)> priprema;
};

void PrintTo(const UProlazu& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class UProlazuTest : public PazarTest, public ::testing::WithParamInterface<UProlazu> {
public:
    using PazarTest::Lokalno;
    using PazarTest::VracenDan;
};

// A returned day goes in the next run whatever else waits: a newer day that is refused
// before its batch opens, every run, does not hold it back, and a start ahead of the
// server's clock (the clock set back since) does not stretch its wait.
TEST_P(UProlazuTest, AReturnedDayStillGoesWithinTheHour) {
    GetParam().priprema(*this);
    for (int pokusaj = 1; pokusaj <= 2; ++pokusaj) Prodaja();
    EXPECT_EQ(Kolona("SELECT GRESKA FROM FISKALNA_DNEVNIK_SLANJA WHERE DATUM = CURRENT_DATE - 10 AND GUID_SLANJA "
                     "NOT STARTING WITH 'PARKIRAN'"),
              std::vector<std::string>{"2"})
        << "the returned day never went";
    EXPECT_EQ(StanjaDana(10), std::vector<std::string>{"410 D"});
    EXPECT_EQ(Kolona("SELECT COUNT(*) FROM FISKALNA_DNEVNIK_SLANJA WHERE DATUM = CURRENT_DATE - 2"),
              std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(
    Prolaz, UProlazuTest,
    ::testing::Values(
        // The newer day's receipt was never released to the tax authority, and the shop
        // checks for that.
        UProlazu{"BehindANewerDayRefusedEveryRun",
                 [](UProlazuTest& test) {
                     test.Lokalno("DELETE FROM INVOICE WHERE IDZ = 301; UPDATE SYSTEM_MP SET PROVERI_NEFISK_RACUNE = 1;");
                     DataModule1->cdsSystemMP.Close();
                     test.VracenDan(10);
                 }},
        UProlazu{"StartAheadOfTheClock",
                 [](UProlazuTest& test) {
                     test.Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ = 301;");
                     test.VracenDan(10, 1, "DATEADD(3 HOUR TO CURRENT_TIMESTAMP)");
                 }}),
    [](const ::testing::TestParamInfo<UProlazu>& slucaj) { return slucaj.param.naziv; });

// A returned day the status must count once, and its SQL.
struct BrojDana {
    const char* naziv;
    std::string sql;
};

void PrintTo(const BrojDana& slucaj, std::ostream* izlaz) { *izlaz << slucaj.naziv; }

class BrojDanaTest : public PazarTest, public ::testing::WithParamInterface<BrojDana> {};

// The status counts a day still to send once, whatever its receipts' batches: a returned
// day that gained a receipt since, and a returned day of a locked period, which the shop
// can no longer send though the centre lacks it.
TEST_P(BrojDanaTest, TheStatusCountsAReturnedDayOnce) {
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ = 301;");
    VracenDan(10);
    Lokalno(GetParam().sql);
    EXPECT_EQ(moduli_.BrojDanaZaSlanje(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Status, BrojDanaTest,
    ::testing::Values(BrojDana{"GainedAReceipt",
                               "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, "
                               "SIFRA_MAGACINA, SIFRA_DOKUMENTA, FISKAL_PUSTEN, KES, IZNOS) VALUES (610, CURRENT_DATE "
                               "- 10, CURRENT_DATE - 10, 'N', 'Y', 12, 7010, 1, 15, 15);"},
                      BrojDana{"InALockedPeriod", "INSERT INTO TBLOBRACUNPDV_PERIOD (ID, DATUM_OD, DATUM_DO, ZAKLJUCANO) "
                                                  "VALUES (1, CURRENT_DATE - 11, CURRENT_DATE - 9, 1);"}),
    [](const ::testing::TestParamInfo<BrojDana>& slucaj) { return slucaj.param.naziv; });

}  // namespace
}  // namespace glavna_test
