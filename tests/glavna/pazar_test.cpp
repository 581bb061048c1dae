// The daily sales step over the program's own modules, the shop's databases and the fake
// central service, run after run as the loop makes them: a day reaches the service
// once, whatever becomes of the reply, and an error that ends the step is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "glavna/glavna_forma.h"
#include "glavna/moduli_programa.h"
#include "platform/date_time.h"
#include "platform/task_pool.h"
#include "services/globalne_vrednosti.h"
#include "support/datamodules/prodaja.h"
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
    void Prihvati(const std::string& guid) {
        Servis().State().SetVerdict(guid, R"("")");
        Servis().State().SetTotal(guid, "15.00");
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

    ModuliPrograma moduli_;
    ProzorZapis prozor_;
    platform::TaskPool pool_;
    std::unique_ptr<TGlavnaForma> forma_;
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

}  // namespace
}  // namespace glavna_test
