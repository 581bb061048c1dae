/*
 * Tests THelper::DajInfoRacunara against a temporary shop with a local database, COMPUTERNAME set
 * and a dated point-of-sale executable. The call is checked for creating and keeping the GUID in
 * settings.ini, reading Pib and Magacin from the shop tables, and taking version texts from
 * executable dates. It is also checked for the computer name, the mode of the created settings
 * folder, the SinhroDozvoljen rule and its failure messages. PostaviProgram re-dates executables,
 * and some tests remove one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "platform/ini_file.h"
#include "platform/places.h"
#include "services/helper.h"
#include "support/services.h"
#include "support/shop.h"

namespace {

using test_support::EnvSetting;

// A fixed braced GUID written to settings.ini and to TBLRACUNARI rows, so the rows match the
// computer.
const char* const kGuid = "{11111111-2222-3333-4444-555555555555}";

// A shop without settings yet, whose point-of-sale executable is dated 7 March 2024.
class DajInfoRacunaraTest : public ::testing::Test {
protected:
    // Local databases only, no central service and an empty guid, so the shop starts without
    // settings.
    test_support::Shop shop_{{.databases = test_support::ShopDatabases::Local, .centralService = false, .guid = ""}};
    test_support::EnvSetting racunar_{"COMPUTERNAME", "KASA-TEST"};
    THelper helper_;

    void SetUp() override { PostaviProgram(platform::Where(platform::Place::PosExecutable), 2024, 3, 7); }

    void PostaviProgram(const std::string& ime, int godina, int mesec, int dan) const {
        // The file's content does not matter; only its modification date is read.
        shop_.Write("base/" + ime, "program");
        // Noon of the given local day, with tm_isdst -1 letting mktime choose daylight time. For
        // 2024, 3, 7 the version text is 20240307.
        std::tm vreme{};
        vreme.tm_year = godina - 1900;
        vreme.tm_mon = mesec - 1;
        vreme.tm_mday = dan;
        vreme.tm_hour = 12;
        vreme.tm_isdst = -1;
        // Sets the access and modification times to the same moment.
        const timespec vremena[2] = {{std::mktime(&vreme), 0}, {std::mktime(&vreme), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, BazniFajl(ime).c_str(), vremena, 0), 0);
    }

    std::string BazniFajl(const std::string& ime) const { return shop_.Base() + "/" + ime; }
    std::string SettingsIni() const { return BazniFajl("podesavanje/settings.ini"); }
    void UpisiGuid(const std::string& guid) const {
        shop_.Write("base/podesavanje/settings.ini", "[Generalno]\nGUID=" + guid + "\n");
    }
};

TEST_F(DajInfoRacunaraTest, FirstCallCreatesTheGuidAndReadsTheShop) {
    const auto rezultat = helper_.DajInfoRacunara();
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    const TCompInfo info = rezultat->DajVrednost();

    // A new GUID is upper-case hex in braces.
    EXPECT_TRUE(std::regex_match(info.Guid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
        << info.Guid;
    EXPECT_EQ(platform::IniFile(SettingsIni()).ReadString("Generalno", "GUID", ""), info.Guid);
    // A second call reads the stored GUID rather than making a new one.
    EXPECT_EQ(helper_.DajInfoRacunara()->DajVrednost().Guid, info.Guid);

    EXPECT_EQ(info.BazniFolder, shop_.Base());
    EXPECT_EQ(info.Pib, "101883562");
    EXPECT_EQ(info.Magacin, "Prodavnica Centar");
    EXPECT_EQ(info.VerzijaMp, "20240307");
    EXPECT_EQ(info.VerzijaSinhro, "");
    EXPECT_EQ(info.NazivRacunara, "KASA-TEST");
    EXPECT_FALSE(info.SinhroDozvoljen);
    EXPECT_NE(std::find(info.IpAdrese.begin(), info.IpAdrese.end(), "127.0.0.1"), info.IpAdrese.end());
}

TEST_F(DajInfoRacunaraTest, OwnExecutableDateAndHostNameFallback) {
    PostaviProgram(platform::Where(platform::Place::OwnExecutable), 2025, 12, 31);
    // Without COMPUTERNAME the name falls back to the host name.
    unsetenv("COMPUTERNAME");
    char domacin[256] = {};
    gethostname(domacin, sizeof domacin - 1);

    const TCompInfo info = helper_.DajInfoRacunara()->DajVrednost();
    EXPECT_EQ(info.VerzijaSinhro, "20251231");
    EXPECT_EQ(info.NazivRacunara, domacin);
}

TEST_F(DajInfoRacunaraTest, SettingsFolderIsOwnerWritableOnlyEvenUnderAnOpenUmask) {
    // Even with umask 0 the created folder must be 0755. The old umask is restored before any
    // assertion can return early.
    const mode_t stara = umask(0);
    const auto rezultat = helper_.DajInfoRacunara();
    umask(stara);
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    struct stat st {};
    ASSERT_EQ(stat((shop_.Base() + "/podesavanje").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(DajInfoRacunaraTest, ExistingSettingsAreKept) {
    shop_.Write("base/podesavanje/settings.ini", "; napomena\n[Generalno]\nUpdateStatus=start\n");
    const TCompInfo info = helper_.DajInfoRacunara()->DajVrednost();
    const platform::IniFile ini(SettingsIni());
    EXPECT_EQ(ini.ReadString("Generalno", "GUID", ""), info.Guid);
    EXPECT_EQ(ini.ReadString("Generalno", "UpdateStatus", ""), "start");
    // The comment stays on the first line, so the existing file is kept rather than replaced.
    EXPECT_EQ(test_support::ReadFile(SettingsIni()).rfind("; napomena\n", 0), 0u);

    // A GUID key present but empty creates nothing.
    UpisiGuid("");
    // An empty GUID value is reported as it is and is not replaced.
    EXPECT_EQ(helper_.DajInfoRacunara()->DajVrednost().Guid, "");
    EXPECT_EQ(ini.ReadString("Generalno", "GUID", "x"), "");
}

TEST_F(DajInfoRacunaraTest, SynchronisationNeedsExactlyOneRowWithOne) {
    UpisiGuid(kGuid);
    struct Slucaj {
        const char* redovi;  // SINHRO_DOZVOLJEN of each row with this GUID
        bool dozvoljen;
    };
    // Only a single row with value 1 allows synchronisation. No row, 0, 2, NULL and two rows of 1
    // all deny it.
    const Slucaj slucajevi[] = {{"", false}, {"1", true}, {"0", false}, {"2", false}, {"NULL", false}, {"1,1", false}};
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.redovi);
        std::string skript = "DELETE FROM TBLRACUNARI;\n";
        std::string redovi = s.redovi;
        // Splits the list on commas into one INSERT per value; "1,1" gives two rows.
        while (!redovi.empty()) {
            const auto zarez = redovi.find(',');
            skript += "INSERT INTO TBLRACUNARI (GUID, SINHRO_DOZVOLJEN) VALUES ('" + std::string(kGuid) + "', " +
                      redovi.substr(0, zarez) + ");\n";
            redovi = zarez == std::string::npos ? "" : redovi.substr(zarez + 1);
        }
        shop_.Local().RunSql(skript);
        const auto rezultat = helper_.DajInfoRacunara();
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        EXPECT_EQ(rezultat->DajVrednost().SinhroDozvoljen, s.dozvoljen);
    }
}

TEST_F(DajInfoRacunaraTest, EmptyShopTablesGiveEmptyTexts) {
    // Empty shop tables leave Pib and Magacin empty without making the call fail.
    shop_.Local().RunSql("DELETE FROM TBLHOST;\nUPDATE JQ_FISKAL SET DEF_MP_MG = 999;\n");
    const auto rezultat = helper_.DajInfoRacunara();
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    EXPECT_EQ(rezultat->DajVrednost().Pib, "");
    EXPECT_EQ(rezultat->DajVrednost().Magacin, "");
}

TEST_F(DajInfoRacunaraTest, FailuresCarryTheFirstPrefix) {
    // Without the point-of-sale executable the read fails, but the new GUID is kept.
    std::filesystem::remove(BazniFajl(platform::Where(platform::Place::PosExecutable)));
    const auto bezPrograma = helper_.DajInfoRacunara();
    EXPECT_FALSE(bezPrograma->DajUspeh());
    EXPECT_EQ(bezPrograma->DajPoruku().rfind("Greska pri citanju iz baze1: ", 0), 0u) << bezPrograma->DajPoruku();
    // The GUID written before the failure stays in settings.ini.
    EXPECT_NE(platform::IniFile(SettingsIni()).ReadString("Generalno", "GUID", ""), "");

    PostaviProgram(platform::Where(platform::Place::PosExecutable), 2024, 3, 7);
    // Points the local entry at a database file that does not exist, so the read fails at the
    // database.
    shop_.Dbx().Set("baza2006", "127.0.0.1/3050:/tmp/kolvira-nema/nema.fdb");
    shop_.WriteDbx();
    const auto bezBaze = helper_.DajInfoRacunara();
    EXPECT_FALSE(bezBaze->DajUspeh());
    EXPECT_EQ(bezBaze->DajPoruku().rfind("Greska pri citanju iz baze1: ", 0), 0u) << bezBaze->DajPoruku();
    // The failure text must not reveal the test server's password.
    EXPECT_EQ(bezBaze->DajPoruku().find(test_support::Services().fbPassword), std::string::npos);

    // A configuration without an FB section fails with the two error prefixes nested.
    shop_.WriteConfigText("{}");
    EXPECT_EQ(helper_.DajInfoRacunara()->DajPoruku(),
              "Greska pri citanju iz baze1: Greska pri citanju konfiga1: Sekcija FB ne postoji u fajlu confQV.json");
}

}  // namespace
