// The local database's statistics, the point-of-sale version and the unsent days.
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

using StatistikaTest = ModuliTest;

// The test reads the statistics twice. The size must equal mon$database's page size times pages,
// divided by 1024 twice, so 8192-byte pages × 12800 pages gives 100 MB. The second read must see
// an attachment opened in between, so every call queries the monitoring tables again.
TEST_F(StatistikaTest, EveryCallReadsTheMonitoringTablesAfresh) {
    int razlika = -1, velicina = -1, attachmenti = -1;
    DM_PROVERA_BAZE->CitajStatistikuBaze(razlika, velicina, attachmenti);
    // The value comes back as text, so the integer output is compared through std::to_string, and
    // the SQL's integer division drops any fraction of a megabyte.
    const std::string stranice = test_support::Shop::Value(
        O().Local(), "select mon$page_size * mon$pages / 1024 / 1024 from mon$database;");
    EXPECT_EQ(std::to_string(velicina), stranice);
    EXPECT_GE(razlika, 0);
    EXPECT_GE(attachmenti, 3);  // at least our SCL1, SCL and LC

    // The extra attachment has to stay open until the second read, because it is held by dodatna
    // for the rest of the test; otherwise the count would not grow.
    const auto dodatna = test_support::Shop::Connect(O().Local());
    dodatna->Open();
    int razlika2 = -1, velicina2 = -1, attachmenti2 = -1;
    DM_PROVERA_BAZE->CitajStatistikuBaze(razlika2, velicina2, attachmenti2);
    // Exactly one more is expected, so nothing else may attach or detach between the two reads.
    EXPECT_EQ(attachmenti2, attachmenti + 1);
}

TEST_F(StatistikaTest, FailedReadLeavesTheOutputsAndLogsOneLine) {
    // The LC attachment is ended from the server's side so that the next read fails.
    test_support::Shop::EndAttachment(O().Local(), Konekcije->LC.Connection().AttachmentId());
    const std::size_t oznaka = O().Log().Mark();
    // The outputs start at marker values (-1, -1, 7), so the test can tell that a failed read does
    // not touch them.
    int razlika = -1, velicina = -1, attachmenti = 7;

    DM_PROVERA_BAZE->CitajStatistikuBaze(razlika, velicina, attachmenti);

    EXPECT_EQ(razlika, -1);
    EXPECT_EQ(velicina, -1);
    EXPECT_EQ(attachmenti, 7);
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].level, "Critical");
    // rfind with position 0 is a prefix check, and the next check requires error text after that
    // prefix.
    EXPECT_EQ(linije[0].text.rfind("::UpisiNaServer1 Greska:", 0), 0u) << linije[0].text;
    EXPECT_GT(linije[0].text.size(), std::string("::UpisiNaServer1 Greska:").size());
}

TEST_F(StatistikaTest, VersionIsTheFirstRowAndEmptyWithoutRows) {
    // The fixture's VERZIJA holds 5.12; once every row is deleted, the result is an empty string,
    // not the "-1" that a failing query gives.
    EXPECT_EQ(DM_PROVERA_BAZE->CitajVerziju(), "5.12");

    O().Local().RunSql("DELETE FROM VERZIJA; COMMIT;");
    EXPECT_EQ(DM_PROVERA_BAZE->CitajVerziju(), "");
}

TEST_F(StatistikaTest, VersionWithoutTheTableIsMinusOneAndOneLine) {
    O().Local().RunSql("DROP TABLE VERZIJA; COMMIT;");
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_EQ(DM_PROVERA_BAZE->CitajVerziju(), "-1");
    const auto linije = O().Log().Texts(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].rfind("Sinhro_SinLog  Greska Verzija : ", 0), 0u) << linije[0];
}

TEST_F(StatistikaTest, UnsentDaysCountTodayOnlyPastTheSendingHour) {
    // The fixture: two paid receipts of yesterday not posted, one of the day before posted.
    // Today: three more not posted, one with no posting state at all.
    O().Local().RunSql(
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, POSLATOUKNJIGOVODSTVO, PLACENO) VALUES (10, CURRENT_DATE, 'N', 'Y');"
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, POSLATOUKNJIGOVODSTVO, PLACENO) VALUES (11, CURRENT_DATE, 'N', 'Y');"
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, POSLATOUKNJIGOVODSTVO, PLACENO) VALUES (12, CURRENT_DATE, 'N', 'Y');"
        "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, POSLATOUKNJIGOVODSTVO, PLACENO) VALUES (13, CURRENT_DATE, NULL, 'Y');"
        "COMMIT;");
    const struct {
        const char* vremeSlanja;
        int broj;
    } slucajevi[] = {{"NULL", 2}, {"20.00", 2}, {"20.50", 3}, {"21.00", 3}};
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.vremeSlanja);
        O().Local().RunSql(std::string("UPDATE JQ_FISKAL SET VREME_SLANJA = ") + s.vremeSlanja + "; COMMIT;");
        // cdsfis is closed and reopened so that the module reads the VREME_SLANJA just updated.
        DataModule1->cdsfis.Close();
        DataModule1->cdsfis.Open();
        EXPECT_EQ(DM_PROVERA_BAZE->BrojNeposlatihDana(), s.broj);
    }

    // When every receipt is marked 'D', the count drops to 0; this includes row 13, whose state
    // was NULL.
    O().Local().RunSql("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D'; COMMIT;");
    EXPECT_EQ(DM_PROVERA_BAZE->BrojNeposlatihDana(), 0);
}

TEST_F(StatistikaTest, UnsentDaysReopenTheSettingsThatTheRefreshClosed) {
    DataModule1->cdsfis.Close();
    EXPECT_EQ(DM_PROVERA_BAZE->BrojNeposlatihDana(), 2);
    // BrojNeposlatihDana has to leave cdsfis open even if it found it closed.
    EXPECT_TRUE(DataModule1->cdsfis.Active());
}

TEST_F(StatistikaTest, UnsentDaysRaiseWhenTheLocalDatabaseFails) {
    // The local connection breaks and cannot come back.
    O().SetDbx("baza2006", test_support::Shop::Unreachable(O().Local()));
    Konekcije->LC.Close();
    EXPECT_THROW(DM_PROVERA_BAZE->BrojNeposlatihDana(), platform::DatabaseError);
}

}  // namespace
}  // namespace test_moduli
