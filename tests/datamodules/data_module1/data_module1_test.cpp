// The local database module: its creation, the settings it reads and the worker record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "datamodules/data_module1/data_module1.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/moduli_aplikacije.h"
#include "support/shop.h"

namespace test_moduli {
namespace {

class DataModule1Test : public ::testing::Test {
protected:
    // Module creation and the old-synchronisation check write these globals, and later tests
    // expect them back at 0. One example is GODINA staying 0 when the settings cannot be read.
    void TearDown() override {
        GODINA = 0;
        StaraSinhronizacija = 0;
    }
    // The shop runs without the central service, so only the local database is there to be read.
    test_support::Shop shop_{{.centralService = false}};
};

TEST_F(DataModule1Test, CreationReadsTheBusinessYearAndKeepsTheFiscalSettingsOpen) {
    // The business year written here is expected to reach the global GODINA through the
    // constructor alone.
    shop_.Local().RunSql(
        "UPDATE SYSTEM SET GODINA = 2024;");
    TDataModule1 modul(VlasnikModula::Kreator);
    EXPECT_EQ(GODINA, 2024);
    EXPECT_TRUE(modul.SCL1.Connected());
    // Creation connects the local connection only; the central one stays closed until something
    // asks for it.
    EXPECT_FALSE(modul.SCSlanjeD.Connected());
    EXPECT_TRUE(modul.cdsfis.Active());
    // 12 is the fixture's default warehouse in JQ_FISKAL.
    EXPECT_EQ(modul.cdsfis.FieldByName("DEF_MP_MG").AsInteger(), 12);
}

TEST_F(DataModule1Test, OnlyTheApplicationsInstanceJoinsTheApplicationsModules) {
    {
        // Only an instance owned by the application registers its datasets under "DataModule1". A
        // creator-owned one leaves the owner empty, and destroying both leaves the registry empty.
        TDataModule1 globalni(VlasnikModula::Aplikacija);
        EXPECT_EQ(VlasnikSeta(globalni.cdsfis), "DataModule1");
        TDataModule1 privatni(VlasnikModula::Kreator);
        EXPECT_EQ(VlasnikSeta(privatni.cdsfis), "");
    }
    EXPECT_TRUE(RegistrovaniModuli().empty());
}

TEST_F(DataModule1Test, SettingsThatCannotBeReadAreLoggedAndTheCreationGoesOn) {
    // Without JQ_FISKAL the settings read fails. Creation logs exactly one line starting with the
    // method name, keeps the connection, and leaves GODINA at 0.
    shop_.Local().RunSql("DROP TABLE JQ_FISKAL; COMMIT;");
    const std::size_t oznaka = shop_.Log().Mark();
    TDataModule1 modul(VlasnikModula::Kreator);
    EXPECT_TRUE(modul.SCL1.Connected());
    EXPECT_EQ(GODINA, 0);
    const auto linije = shop_.Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].text.rfind("TDataModule1::DataModuleCreate greska: ", 0), 0u) << linije[0].text;
}

TEST_F(DataModule1Test, UnreachableLocalDatabaseEndsTheCreation) {
    // When the local database cannot be reached, creation ends in a DatabaseError rather than a
    // log line.
    shop_.SetDbx("baza2006", test_support::Shop::Unreachable(shop_.Local()));
    EXPECT_THROW(TDataModule1 modul(VlasnikModula::Kreator), platform::DatabaseError);
}

TEST_F(DataModule1Test, OldSynchronisationNeedsTwoDifferentDatabases) {
    {
        TDataModule1 modul(VlasnikModula::Kreator);
        const std::size_t oznaka = shop_.Log().Mark();
        // The fixture's local and remote databases differ, so the check returns 1, sets the
        // global, and logs nothing.
        EXPECT_EQ(modul.ProveraStareSinhronizacije(), 1);
        EXPECT_EQ(StaraSinhronizacija, 1);
        EXPECT_TRUE(shop_.Log().Entries(oznaka).empty());
    }
    // The same database, written in other letter case.
    const std::string lokalna = "LOCALHOST/3050:" + shop_.Local().Path();
    // The host is in upper case but names the local file, so the check must still see one
    // database. It then returns 0 and logs the four lines below.
    shop_.SetDbx("bat_2006", lokalna);
    TDataModule1 modul(VlasnikModula::Kreator);
    const std::size_t oznaka = shop_.Log().Mark();
    EXPECT_EQ(modul.ProveraStareSinhronizacije(), 0);
    EXPECT_EQ(StaraSinhronizacija, 0);
    const std::vector<std::string> linije = {
        "Isti naziv i lokalne i udaljene baze pa ne moze da se radi stara sinhronizacija!!!",
        "Lokalna = " + test_support::Shop::Reachable(shop_.Local()), "Udaljena = " + lokalna,
        "START_DIR = " + START_DIR.Procitaj()};
    EXPECT_EQ(shop_.Log().Texts(oznaka), linije);
}

TEST_F(DataModule1Test, OldSynchronisationSeesOneDatabaseUnderAnotherName) {
    const std::string veza = shop_.Local().Folder() + "/drugo-ime.fdb";
    // A symbolic link gives the same file a second path. The third name only matches if the check
    // compares the files the servers actually open.
    std::filesystem::create_symlink(shop_.Local().Path(), veza);
    const std::string nazivi[] = {
        "127.0.0.1/3050:" + shop_.Local().Path(),  // the address for the name
        "localhost:" + shop_.Local().Path(),       // the default port left out
        "localhost/3050:" + veza,                       // another name of the file, as an alias
    };
    for (const std::string& naziv : nazivi) {
        SCOPED_TRACE(naziv);
        // Each name must be found equal to the local database, whether through the address, a
        // left-out default port or the link.
        shop_.SetDbx("bat_2006", naziv);
        TDataModule1 modul(VlasnikModula::Kreator);
        const std::size_t oznaka = shop_.Log().Mark();
        EXPECT_EQ(modul.ProveraStareSinhronizacije(), 0);
        EXPECT_EQ(StaraSinhronizacija, 0);
        const auto linije = shop_.Log().Texts(oznaka);
        ASSERT_FALSE(linije.empty());
        EXPECT_EQ(linije[0], "Isti naziv i lokalne i udaljene baze pa ne moze da se radi stara sinhronizacija!!!");
        // Asking the servers leaves the central connection as it found it.
        EXPECT_FALSE(modul.SCSlanjeD.Connected());
    }
}

// With the old synchronisation on, the warehouse comes from DEF_MP_MG. A NULL there gives -1 with
// a log line, and with the old synchronisation off the result is -1 whatever the column holds.
TEST_F(DataModule1Test, DefaultWarehouseCountsOnlyForTheOldSynchronisation) {
    TDataModule1 modul(VlasnikModula::Kreator);
    const struct {
        int stara;
        const char* magacin;
        int rezultat;
        const char* linija;
    } slucajevi[] = {
        {1, "12", 12, nullptr},
        {1, "NULL", -1, "Nije definisan magacin u jq_fiskal.def_mp_mg : "},
        {0, "12", -1, "1.Lokalna i udaljena baza su iste i ne moze da radi auto sinhro. UDALJENI_KORISNIK = 0 "},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.magacin);
        shop_.Local().RunSql(std::string("UPDATE JQ_FISKAL SET DEF_MP_MG = ") + s.magacin + "; COMMIT;");
        // Closing cdsfis lets the next call open it anew and see the column just updated, instead
        // of the rows read at creation.
        modul.cdsfis.Close();
        StaraSinhronizacija = s.stara;
        const std::size_t oznaka = shop_.Log().Mark();
        EXPECT_EQ(modul.DefaultniMagacin(), s.rezultat);
        const auto ocekivano = s.linija ? std::vector<std::string>{s.linija} : std::vector<std::string>{};
        EXPECT_EQ(shop_.Log().Texts(oznaka), ocekivano);
        EXPECT_TRUE(modul.cdsHost.Active());
    }
}

TEST_F(DataModule1Test, WorkerRecordAndDatabaseTime) {
    shop_.Local().RunSql("INSERT INTO TBLRADNICI (SIFRA_RADNIKA) VALUES (7); COMMIT;");
    TDataModule1 modul(VlasnikModula::Kreator);
    // SR -1 gives worker 1, an existing worker 7 gives 7, and 99 matches no worker, so the field
    // reads 0.
    for (const auto& [sr, radnik] : {std::pair{-1, 1}, std::pair{7, 7}, std::pair{99, 0}}) {
        SCOPED_TRACE(sr);
        modul.cdsR.Close();
        modul.cdsR.ParamByName("SR").SetAsInteger(sr);
        modul.cdsR.Open();
        EXPECT_EQ(modul.cdsR.FieldByName("SIFRA_RADNIKA").AsInteger(), radnik);
    }
    const double razlika = modul.DohvatiVremeBaze().Days() - platform::DateTime::Now().Days();
    // 1/24/60 of a day is one minute, the largest gap allowed between the database clock and the
    // local one.
    EXPECT_LT(std::abs(razlika), 1.0 / 24 / 60);
}

TEST_F(DataModule1Test, JobSwitchesAreOnOnlyForOneAndNoRowReadsAsOff) {
    struct Slucaj {
        const char* sql;  // run on the fixture's one row of each table
        PrekidaciPoslova ocekivano;
    };
    // Only the value 1 turns a switch on; 2 and NULL read as off. Empty tables give the default
    // switches, all off.
    const Slucaj slucajevi[] = {
        {"UPDATE TBLHOST SET RABBIT = 1; UPDATE JQ_FISKAL SET PSL_POJEDINACNI = 1, PSL_PAZAR = 0, PSL_VERESIJA = 1;",
         {.zec = true, .pojedinacni = true, .pazar = false, .veresija = true}},
        {"UPDATE TBLHOST SET RABBIT = 2; UPDATE JQ_FISKAL SET PSL_POJEDINACNI = 2, PSL_PAZAR = 1, PSL_VERESIJA = NULL;",
         {.zec = false, .pojedinacni = false, .pazar = true, .veresija = false}},
        {"DELETE FROM TBLHOST; DELETE FROM JQ_FISKAL;", {}},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.sql);
        shop_.Local().RunSql(slucaj.sql);
        // The switches are read by a static method, with no module instance created.
        const PrekidaciPoslova procitano = TDataModule1::CitajPrekidace();
        EXPECT_EQ(procitano.zec, slucaj.ocekivano.zec);
        EXPECT_EQ(procitano.pojedinacni, slucaj.ocekivano.pojedinacni);
        EXPECT_EQ(procitano.pazar, slucaj.ocekivano.pazar);
        EXPECT_EQ(procitano.veresija, slucaj.ocekivano.veresija);
    }
    // An older point-of-sale database without the broker switch.
    shop_.Local().RunSql("ALTER TABLE TBLHOST DROP RABBIT;");
    // A missing RABBIT column is not read as off; the read throws instead.
    EXPECT_THROW(TDataModule1::CitajPrekidace(), platform::DatabaseError);
}

TEST_F(DataModule1Test, ProblemReceiptsArePaidFiscalOnesOfTheLast45DaysWithoutInvoiceNumberAtLeastTwoHoursOld) {
    struct Racun {
        int idz;
        const char* placeno;
        int dokument;        // 7010 fiscal, 7011 not
        const char* broj;    // the invoice number as an SQL literal
        int dana, sati;      // made this many days and hours ago
    };
    // Only receipts 1 and 2 meet every condition. A day 44 back still counts and a day 45 back
    // does not, and a receipt made one hour ago is too recent while one made three hours ago
    // counts.
    const Racun racuni[] = {
        {1, "Y", 7010, "NULL", 1, 3},    // counted
        {2, "Y", 7010, "NULL", 44, 3},   // counted: the oldest day that counts
        {3, "N", 7010, "NULL", 1, 3},    // unpaid
        {4, "Y", 7011, "NULL", 1, 3},    // not fiscal
        {5, "Y", 7010, "'X-5'", 1, 3},   // has its number
        {6, "Y", 7010, "NULL", 45, 3},   // too old
        {7, "Y", 7010, "NULL", 0, 1},    // too recent
    };
    // Emptying these tables first leaves only the seven receipts below to count.
    std::string sql = "DELETE FROM JQ_OBRACUN; DELETE FROM INVOICE; DELETE FROM MP_FISK_Z;\n";
    for (const Racun& r : racuni)
        sql += "INSERT INTO MP_FISK_Z (IDZ, PLACENO, SIFRA_DOKUMENTA, INVOICENUMBER, DATUMDPO, DATUMPRAVLJENJA) VALUES (" +
               std::to_string(r.idz) + ", '" + r.placeno + "', " + std::to_string(r.dokument) + ", " + r.broj +
               ", CURRENT_DATE - " + std::to_string(r.dana) + ", DATEADD(-" + std::to_string(r.sati) +
               " HOUR TO CURRENT_TIMESTAMP));\n";
    shop_.Local().RunSql(sql);
    EXPECT_EQ(TDataModule1::BrojProblematicnihRacuna(), 2);
}

}  // namespace
}  // namespace test_moduli
