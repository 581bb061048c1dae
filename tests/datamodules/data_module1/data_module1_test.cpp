// The local database module: its creation, the settings it reads and the worker record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/okolina.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/moduli_aplikacije.h"

namespace test_moduli {
namespace {

class DataModule1Test : public ::testing::Test {
protected:
    void TearDown() override {
        GODINA = 0;
        StaraSinhronizacija = 0;
    }
    Okolina okolina_;
};

TEST_F(DataModule1Test, CreationReadsTheBusinessYearAndKeepsTheFiscalSettingsOpen) {
    okolina_.Lokalna().RunSql(
        "UPDATE SYSTEM SET GODINA = 2024;");
    TDataModule1 modul(VlasnikModula::Kreator);
    EXPECT_EQ(GODINA, 2024);
    EXPECT_TRUE(modul.SCL1.Connected());
    EXPECT_FALSE(modul.SCSlanjeD.Connected());
    EXPECT_TRUE(modul.cdsfis.Active());
    EXPECT_EQ(modul.cdsfis.FieldByName("DEF_MP_MG").AsInteger(), 12);
}

TEST_F(DataModule1Test, OnlyTheApplicationsInstanceJoinsTheApplicationsModules) {
    {
        TDataModule1 globalni(VlasnikModula::Aplikacija);
        EXPECT_EQ(VlasnikSeta(globalni.cdsfis), "DataModule1");
        TDataModule1 privatni(VlasnikModula::Kreator);
        EXPECT_EQ(VlasnikSeta(privatni.cdsfis), "");
    }
    EXPECT_TRUE(RegistrovaniModuli().empty());
}

TEST_F(DataModule1Test, SettingsThatCannotBeReadAreLoggedAndTheCreationGoesOn) {
    okolina_.Lokalna().RunSql("DROP TABLE JQ_FISKAL; COMMIT;");
    const std::size_t oznaka = okolina_.Oznaka();
    TDataModule1 modul(VlasnikModula::Kreator);
    EXPECT_TRUE(modul.SCL1.Connected());
    EXPECT_EQ(GODINA, 0);
    const auto linije = okolina_.LogOd(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].tekst.rfind("TDataModule1::DataModuleCreate greska: ", 0), 0u) << linije[0].tekst;
}

TEST_F(DataModule1Test, UnreachableLocalDatabaseEndsTheCreation) {
    okolina_.PostaviDbx("baza2006", Okolina::Nedostupna(okolina_.Lokalna()));
    EXPECT_THROW(TDataModule1 modul(VlasnikModula::Kreator), platform::DatabaseError);
}

TEST_F(DataModule1Test, OldSynchronisationNeedsTwoDifferentDatabases) {
    {
        TDataModule1 modul(VlasnikModula::Kreator);
        const std::size_t oznaka = okolina_.Oznaka();
        EXPECT_EQ(modul.ProveraStareSinhronizacije(), 1);
        EXPECT_EQ(StaraSinhronizacija, 1);
        EXPECT_TRUE(okolina_.LogOd(oznaka).empty());
    }
    // The same database, written in other letter case.
    const std::string lokalna = "LOCALHOST/3050:" + okolina_.Lokalna().Path();
    okolina_.PostaviDbx("bat_2006", lokalna);
    TDataModule1 modul(VlasnikModula::Kreator);
    const std::size_t oznaka = okolina_.Oznaka();
    EXPECT_EQ(modul.ProveraStareSinhronizacije(), 0);
    EXPECT_EQ(StaraSinhronizacija, 0);
    const std::vector<std::string> linije = {
        "Isti naziv i lokalne i udaljene baze pa ne moze da se radi stara sinhronizacija!!!",
        "Lokalna = " + Okolina::Dostupna(okolina_.Lokalna()), "Udaljena = " + lokalna,
        "START_DIR = " + START_DIR.Procitaj()};
    EXPECT_EQ(Tekstovi(okolina_.LogOd(oznaka)), linije);
}

TEST_F(DataModule1Test, OldSynchronisationSeesOneDatabaseUnderAnotherName) {
    const std::string veza = okolina_.Lokalna().Folder() + "/drugo-ime.fdb";
    std::filesystem::create_symlink(okolina_.Lokalna().Path(), veza);
    const std::string nazivi[] = {
        "127.0.0.1/3050:" + okolina_.Lokalna().Path(),  // the address for the name
        "localhost:" + okolina_.Lokalna().Path(),       // the default port left out
        "localhost/3050:" + veza,                       // another name of the file, as an alias
    };
    for (const std::string& naziv : nazivi) {
        SCOPED_TRACE(naziv);
        okolina_.PostaviDbx("bat_2006", naziv);
        TDataModule1 modul(VlasnikModula::Kreator);
        const std::size_t oznaka = okolina_.Oznaka();
        EXPECT_EQ(modul.ProveraStareSinhronizacije(), 0);
        EXPECT_EQ(StaraSinhronizacija, 0);
        const auto linije = Tekstovi(okolina_.LogOd(oznaka));
        ASSERT_FALSE(linije.empty());
        EXPECT_EQ(linije[0], "Isti naziv i lokalne i udaljene baze pa ne moze da se radi stara sinhronizacija!!!");
        // Asking the servers leaves the central connection as it found it.
        EXPECT_FALSE(modul.SCSlanjeD.Connected());
    }
}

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
        okolina_.Lokalna().RunSql(std::string("UPDATE JQ_FISKAL SET DEF_MP_MG = ") + s.magacin + "; COMMIT;");
        modul.cdsfis.Close();
        StaraSinhronizacija = s.stara;
        const std::size_t oznaka = okolina_.Oznaka();
        EXPECT_EQ(modul.DefaultniMagacin(), s.rezultat);
        const auto ocekivano = s.linija ? std::vector<std::string>{s.linija} : std::vector<std::string>{};
        EXPECT_EQ(Tekstovi(okolina_.LogOd(oznaka)), ocekivano);
        EXPECT_TRUE(modul.cdsHost.Active());
    }
}

TEST_F(DataModule1Test, WorkerRecordAndDatabaseTime) {
    okolina_.Lokalna().RunSql("INSERT INTO TBLRADNICI (SIFRA_RADNIKA) VALUES (7); COMMIT;");
    TDataModule1 modul(VlasnikModula::Kreator);
    for (const auto& [sr, radnik] : {std::pair{-1, 1}, std::pair{7, 7}, std::pair{99, 0}}) {
        SCOPED_TRACE(sr);
        modul.cdsR.Close();
        modul.cdsR.ParamByName("SR").SetAsInteger(sr);
        modul.cdsR.Open();
        EXPECT_EQ(modul.cdsR.FieldByName("SIFRA_RADNIKA").AsInteger(), radnik);
    }
    const double razlika = modul.DohvatiVremeBaze().Days() - platform::DateTime::Now().Days();
    EXPECT_LT(std::abs(razlika), 1.0 / 24 / 60);
}

}  // namespace
}  // namespace test_moduli
