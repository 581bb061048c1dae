// The sample configuration that the demo fills in: once its placeholders are replaced,
// every setting reads and both direct connections reach their databases.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "db/connection.h"
#include "services/helper.h"
#include "support/services.h"
#include "support/shop.h"

namespace {

// Replaces every occurrence of each placeholder; the search resumes after the inserted value, so a
// value containing the placeholder is not replaced again. For example, "a@X@b@X@" with "@X@" set
// to "1" becomes "a1b1".
std::string Popuni(std::string tekst, const std::map<std::string, std::string>& vrednosti) {
    for (const auto& [mesto, vrednost] : vrednosti) {
        for (auto i = tekst.find(mesto); i != std::string::npos; i = tekst.find(mesto, i + vrednost.size())) {
            tekst.replace(i, mesto.size(), vrednost);
        }
    }
    // Any "@" left over marks an unreplaced placeholder, so no value in the map may itself contain
    // "@".
    EXPECT_EQ(tekst.find('@'), std::string::npos) << "placeholder left in:\n" << tekst;
    return tekst;
}

TEST(PrimerKonfiguracije, FilledSampleConnectsAndReadsEverySetting) {
    const test_support::Shop shop({.centralService = false});
    const test_support::FixtureDatabase& lokalna = shop.Local();
    const test_support::FixtureDatabase& centralna = shop.Central();
    const test_support::FixtureDatabase& sinhro = shop.Replication();
    const auto& servisi = test_support::Services();
    // Points the samples at the shop's local, central and replication databases and at the test
    // services' ports and accounts.
    const std::map<std::string, std::string> vrednosti = {
        {"@BAZA2006_PATH@", lokalna.Path()}, {"@BAT_2006_PATH@", centralna.Path()}, {"@SINHRO_PATH@", sinhro.Path()},
        {"@FB_USER@", servisi.fbUser},       {"@FB_PASSWORD@", servisi.fbPassword},
        {"@SINHRO_API_PORT@", "18080"},      {"@FTP_ROOT@", "/"},
        {"@FTP_PORT@", servisi.ftpPort},     {"@FTP_USER@", servisi.ftpUser},
        {"@FTP_PASSWORD@", servisi.ftpPassword}, {"@AMQP_PORT@", servisi.amqpPort},
        {"@AMQP_USER@", servisi.amqpUser},   {"@AMQP_PASSWORD@", servisi.amqpPassword},
        {"@LOG_FOLDER@", shop.Root() + "/logovi"},
    };
    // The sample files sit in the config folder beside the fixture SQL folder.
    const std::string primeri = test_support::FixtureSqlFolder() + "/../config/";
    shop.WriteConfigText(Popuni(test_support::ReadFile(primeri + "confQV.json"), vrednosti));
    shop.WriteDbxText(Popuni(test_support::ReadFile(primeri + "dbxconnections.ini"), vrednosti));
    THelper helper;

    const std::pair<const char*, const char*> podesavanja[] = {
        {"udaljeno", "sinhroApi"}, {"udaljeno", "sinhroApiPort"}, {"udaljeno", "sinhroPauzaMinute"},
        {"udaljeno", "sinhroWatchdogSati"}, {"udaljeno", "FTPserver"}, {"udaljeno", "FTPRoot"},
        {"udaljeno", "port"}, {"udaljeno", "username"}, {"udaljeno", "password"},
        {"zec", "server"}, {"zec", "port"}, {"zec", "user"}, {"zec", "pass"},
        {"konfiguracija", "logNivo"}, {"lokalno", "logDirektorijum"}};
    // Each listed setting must be read successfully from the filled confQV.json and must not be
    // empty.
    for (const auto& [sekcija, kljuc] : podesavanja) {
        const auto rezultat = helper.CitajKonfig(sekcija, kljuc, "confQV.json");
        EXPECT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        EXPECT_NE(rezultat->DajVrednost(), "") << kljuc;
    }

    // The central entry of the dbx file becomes "localhost/3050:" followed by the database's
    // folder, "//" and its file name.
    EXPECT_EQ(helper.CitajDbxBazu(true)->DajVrednost().DajKonekcioniString(),
              "localhost/3050:" + centralna.Folder() + "//" + centralna.FileName());
    for (const bool udaljena : {false, true}) {
        // Preuzmi takes ownership of the connection, so each one is released at the end of its
        // loop step; both the local (false) and the remote (true) connection must open.
        const auto konekcija = Preuzmi(helper.DajKonekciju(udaljena));
        konekcija->Open();
        EXPECT_TRUE(konekcija->Connected());
    }
}

}  // namespace
