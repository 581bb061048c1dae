// The central connection check before a sales day: the tax numbers and the reconnect.
#include "datamodules/konekcije/konekcije.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

using DaljinskaTest = ModuliTest;

// NULL: the database's TBLHOST has no row.
void PostaviPib(const test_support::FixtureDatabase& baza, const char* pib) {
    // Empties TBLHOST and inserts one row unless pib is null. For example, "7" gives "DELETE FROM
    // TBLHOST;INSERT INTO TBLHOST (PIB) VALUES ('7'); COMMIT;".
    baza.RunSql(std::string("DELETE FROM TBLHOST;") +
                (pib ? std::string("INSERT INTO TBLHOST (PIB) VALUES ('") + pib + "');" : "") + " COMMIT;");
}

// The cases show an exact text comparison. Two NULLs match, and a NULL central number prints as
// empty. A case difference or a trailing space is a mismatch. On a mismatch, SC ends up
// disconnected and exactly one line is logged; on a match, nothing is logged.
TEST_F(DaljinskaTest, TaxNumbersDecide) {
    struct Slucaj {
        const char* lokalni;
        const char* centralni;
        bool rezultat;
        const char* linija;  // the mismatch line, when there is one
    };
    const Slucaj slucajevi[] = {
        {"101883562", "101883562", true, nullptr},
        {nullptr, nullptr, true, nullptr},
        {"101883562", "101883563", false, "PIB lokalne baze je 101883562 a PIB udaljene baze je 101883563"},
        {"101883562", nullptr, false, "PIB lokalne baze je 101883562 a PIB udaljene baze je "},
        {"AB12", "ab12", false, "PIB lokalne baze je AB12 a PIB udaljene baze je ab12"},
        {"101883562", "101883562 ", false, "PIB lokalne baze je 101883562 a PIB udaljene baze je 101883562 "},
    };
    for (const Slucaj& s : slucajevi) {
        SCOPED_TRACE(std::string(s.lokalni ? s.lokalni : "NULL") + " / " + (s.centralni ? s.centralni : "NULL"));
        PostaviPib(O().Local(), s.lokalni);
        PostaviPib(O().Central(), s.centralni);
        Konekcije->cdsVremeL.Close();  // a closed local probe is opened by the check
        const std::size_t oznaka = O().Log().Mark();

        EXPECT_EQ(Konekcije->KonenktujDaljinskuBazu(), s.rezultat);

        EXPECT_EQ(Konekcije->SC.Connected(), s.rezultat);
        EXPECT_TRUE(Konekcije->cdsVremeL.Active());
        const auto linije = O().Log().Texts(oznaka);
        EXPECT_EQ(linije, s.linija ? std::vector<std::string>{s.linija} : std::vector<std::string>{});
        // SC is reopened so that each case starts from a connected central database, since a
        // mismatch leaves it closed.
        Konekcije->SC.Open();
    }
}

// The local probe is opened before the local number changes to 999. The check therefore compares
// the number read at that opening, answers true, and logs only the time line.
TEST_F(DaljinskaTest, OpenLocalProbeKeepsTheTaxNumberOfItsLastOpening) {
    Konekcije->cdsVremeL.Close();
    Konekcije->cdsVremeL.Open();
    PostaviPib(O().Local(), "999");
    O().DebugMarker(true);
    const std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(Konekcije->KonenktujDaljinskuBazu());

    const auto linije = O().Log().Texts(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    // rfind at position 0 equal to 0 is a prefix test.
    EXPECT_EQ(linije[0].rfind("TKonekcije::KonenktujDaljinskuBazu() VREME_SERVERA=", 0), 0u) << linije[0];
    EXPECT_NE(linije[0].find(" VREME_KLIJENTA="), std::string::npos);
}

TEST_F(DaljinskaTest, FailedReconnectLogsTheCentralDatabaseClosesScAndAnswersFalse) {
    const std::string nedostupna = test_support::Shop::Unreachable(O().Central());
    O().SetDbx("bat_2006", nedostupna);
    // Replacing the entry alone is not enough; SC must be closed so the next connect picks up the
    // unreachable value.
    Konekcije->SC.Close();  // reads the changed entry
    const std::size_t oznaka = O().Log().Mark();

    // The failure happens before any tax number comparison, which is why no "PIB lokalne" line may
    // appear.
    EXPECT_FALSE(Konekcije->KonenktujDaljinskuBazu());

    EXPECT_FALSE(Konekcije->SC.Connected());
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_FALSE(linije.empty());
    EXPECT_EQ(linije.back().text, "TKonekcije::KonenktujDaljinskuBazu() nema konekcije ka serveru " + nedostupna);
    for (const auto& linija : linije) EXPECT_EQ(linija.text.find("PIB lokalne"), std::string::npos);
}

// Both the central and the local attachments are ended from outside, and LC is closed. The check
// must reconnect both, get a new central attachment id, and log the server and client times.
TEST_F(DaljinskaTest, DroppedCentralAttachmentIsReconnectedWithFreshParameters) {
    const std::int64_t staraId = Konekcije->SC.Connection().AttachmentId();
    test_support::Shop::EndAttachment(O().Central(), staraId);
    Konekcije->cdsVremeL.Close();
    test_support::Shop::EndAttachment(O().Local(), Konekcije->LC.Connection().AttachmentId());
    Konekcije->LC.Close();
    O().DebugMarker(true);
    const std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(Konekcije->KonenktujDaljinskuBazu());

    EXPECT_TRUE(Konekcije->SC.Connected());
    EXPECT_TRUE(Konekcije->LC.Connected());
    EXPECT_NE(Konekcije->SC.Connection().AttachmentId(), staraId);
    bool vremena = false;
    for (const auto& linija : O().Log().Texts(oznaka))
        vremena = vremena || linija.rfind("TKonekcije::KonenktujDaljinskuBazu() VREME_SERVERA=", 0) == 0;
    EXPECT_TRUE(vremena);
}

}  // namespace
}  // namespace test_moduli
