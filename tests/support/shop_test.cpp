/*
 * Checks the test support itself: ConfQV's JSON text, DbxIni's sections, CentralLog's reading of
 * entries and marks, and Shop, both as a bare installation that must undo the current folder, the
 * places and the environment, and as a whole shop with databases, the settings' GUID and the
 * central service.
 */
#include "support/shop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/places.h"
#include "services/helper.h"
#include "services/logging.h"
#include "services/procesne_vrednosti.h"

namespace {

using test_support::CentralLog;
using test_support::ConfQV;
using test_support::DbxIni;
using test_support::Shop;

TEST(ConfQV, SectionsAndKeysKeepTheirFirstOrder) {
    ConfQV config;
    // SetJson puts its value in as raw JSON (5 without quotes), while Set writes a quoted string.
    config.Set("FB", "dbKonekcija", "a\"b\\c").Set("konfiguracija", "logNivo", "Debug").SetJson("FB", "broj", "5");
    // Setting an existing key replaces its value in place, so dbKonekcija stays ahead of broj.
    config.Set("FB", "dbKonekcija", "baza2006");
    EXPECT_EQ(config.Text(), R"({"FB": {"dbKonekcija": "baza2006", "broj": 5}, "konfiguracija": {"logNivo": "Debug"}})");
    // Set escapes the quote and the backslash, giving a\"b\\c in the text.
    config.Set("FB", "x", "a\"b\\c").Remove("FB", "broj").RemoveSection("konfiguracija");
    EXPECT_EQ(config.Text(), R"({"FB": {"dbKonekcija": "baza2006", "x": "a\"b\\c"}})");
}

TEST(DbxIni, EntriesWithOrWithoutAccount) {
    DbxIni ini;
    // The second "a" replaces the first one's values in its own place ahead of "b"; "b", without a
    // user name, gets no User_Name or Password lines.
    ini.Set("a", "/x.fdb", "SYSDBA", "").Set("b", "/y.fdb", "", "").Set("a", "/z.fdb", "U", "P");
    EXPECT_EQ(ini.Text(),
              "[a]\nDriverName=Firebird\nDatabase=/z.fdb\nUser_Name=U\nPassword=P\n\n"
              "[b]\nDriverName=Firebird\nDatabase=/y.fdb\n\n");
    ini.Remove("a");
    EXPECT_EQ(ini.Text(), "[b]\nDriverName=Firebird\nDatabase=/y.fdb\n\n");
}

TEST(CentralLog, EntriesContinueOnLinesWithoutADateAndMarksSkipWhatWasRead) {
    const test_support::TempFolder folder;
    const CentralLog log(folder.File("x.log"));
    // A log file that does not exist yet reads as no entries.
    EXPECT_TRUE(log.Entries().empty());
    folder.Write("x.log",
                 "14.12.2024 - 10:00:00 - Info - prvi\n"
                 "14.12.2024 - 10:00:01 - Critical - drugi\nnastavak\n"
                 "14.12.2024 - 10:00:02 -  - van opsega\n");
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].level, "Critical");
    EXPECT_EQ(entries[1].text, "drugi\nnastavak");
    EXPECT_EQ(entries[1].line, "14.12.2024 - 10:00:01 - Critical - drugi\nnastavak");
    EXPECT_EQ(entries[2].level, "");
    // Texts(1) starts after the first entry.
    EXPECT_EQ(log.Texts(1), (std::vector<std::string>{"drugi\nnastavak", "van opsega"}));
    // The mark is the number of entries read so far, so reading from it gives nothing until new
    // entries come.
    EXPECT_EQ(log.Mark(), 3u);
    EXPECT_TRUE(log.Entries(log.Mark()).empty());
    EXPECT_EQ(log.Containing("Critical - drugi").size(), 1u);
    EXPECT_TRUE(log.Containing("prvi", 1).empty());
    // Both match the end of an entry's text: "drugi\nnastavak" ends with "nastavak", not with
    // "drugi".
    EXPECT_EQ(log.CountEnding("nastavak"), 1);
    EXPECT_FALSE(log.HasEnding("drugi"));
}

TEST(Shop, InstallationWithoutDatabasesOrService) {
    const std::string before = std::filesystem::current_path().string();
    std::string root;
    {
        // No databases and no service keep this test quick.
        Shop shop({.databases = test_support::ShopDatabases::None, .centralService = false});
        root = shop.Root();
        EXPECT_EQ(std::filesystem::current_path().string(), root);
        EXPECT_EQ(platform::BaseFolder(), shop.Base());
        EXPECT_EQ(platform::Where(platform::Place::DbxFolder), shop.Shared());
        EXPECT_EQ(platform::Where(platform::Place::LogFolder), shop.LogFolder());
        EXPECT_FALSE(std::filesystem::exists(platform::Where(platform::Place::ConfigFallback)));
        // The program's logger writes to the shop's program path with ".log" added.
        EXPECT_EQ(LogFajl(), shop.ProgramPath() + ".log");
        // Without the service, confQV.json holds only the "FB" entries and the log level.
        EXPECT_EQ(test_support::ReadFile(shop.Root() + "/confQV.json"),
                  R"({"FB": {"dbKonekcija": "baza2006", "dbKonekcijaUdaljena": "sinhro"}, )"
                  R"("konfiguracija": {"logNivo": "Debug"}})");

        // A line written through the program's own logger must show up in the shop's central log.
        UpisiLog(LogFajl(), "iz prodavnice", 2, "", Info);
        EXPECT_EQ(shop.Log().Texts(), std::vector<std::string>{"iz prodavnice"});
    }
    // Once the shop is gone, the start folder is back, the root is deleted and the log folder
    // variable is unset.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_EQ(std::getenv("KOLVIRA_LOG_FOLDER"), nullptr);
}

TEST(Shop, DatabasesServiceAndSettingsMakeAWholeShop) {
    Shop shop;
    THelper helper;
    const auto info = helper.DajInfoRacunara();
    ASSERT_TRUE(info->DajUspeh()) << info->DajPoruku();
    EXPECT_EQ(info->DajVrednost().Guid, "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    EXPECT_EQ(info->DajVrednost().Pib, "101883562");
    // Replication is off until AllowReplication writes this computer's row.
    EXPECT_FALSE(info->DajVrednost().SinhroDozvoljen);
    shop.AllowReplication();
    EXPECT_TRUE(helper.DajInfoRacunara()->DajVrednost().SinhroDozvoljen);

    for (const bool remote : {false, true}) {
        const auto connection = helper.DajKonekciju(remote);
        ASSERT_TRUE(connection->DajUspeh()) << connection->DajPoruku();
        auto owned = Preuzmi(connection);
        // The connection's database is the fixture's folder and file name joined by "//".
        EXPECT_EQ(owned->Parameters().database,
                  (remote ? shop.Replication() : shop.Local()).Folder() + "//" +
                      (remote ? shop.Replication() : shop.Local()).FileName());
    }
    shop.SetSwitches(1, true, false, true);
    EXPECT_EQ(Shop::Value(shop.Local(), "SELECT RABBIT FROM TBLHOST"), "1");
    // The three flags are joined as text: receipts 1, daily sales 0, credit sales 1 give "101".
    EXPECT_EQ(Shop::Value(shop.Local(), "SELECT PSL_POJEDINACNI || PSL_PAZAR || PSL_VERESIJA FROM JQ_FISKAL"), "101");
    // The service's port in confQV.json shows that its address was written there.
    EXPECT_EQ(test_support::ReadFile(shop.Root() + "/confQV.json").find(std::to_string(shop.Service().Port())) !=
                  std::string::npos,
              true);
}

}  // namespace
