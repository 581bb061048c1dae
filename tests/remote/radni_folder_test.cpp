// The work folder of an upload: emptied, filled with the settings and the logs, and
// packed by 7za; and what happens when 7za fails or outlives its limit.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <set>

#include "platform/exception.h"
#include "platform/process_start.h"
#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "remote/rokovi_alata.h"
#include "support/env_setting.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

// Lists every entry below folder, recursively, as a path relative to folder, with a trailing slash
// on directories, so a whole tree can be compared with one set; e.g. folder/log/stari becomes
// "log/stari/" and folder/log/stari/dublje.log becomes "log/stari/dublje.log".
std::set<std::string> Sadrzaj(const std::string& folder) {
    std::set<std::string> stavke;
    for (const auto& stavka : std::filesystem::recursive_directory_iterator(folder)) {
        stavke.insert(std::filesystem::relative(stavka.path(), folder).string() + (stavka.is_directory() ? "/" : ""));
    }
    return stavke;
}

// The file names inside a 7-Zip archive.
std::set<std::string> UArhivi(const std::string& arhiva) {
    // The listing is written to a file beside the archive, read back and then removed.
    const std::string izlaz = arhiva + ".spisak";
    platform::RunAndWait({"7za", {"l", "-slt", arhiva}, "", {}, izlaz}, std::chrono::seconds(60));
    std::set<std::string> imena;
    std::istringstream tekst(test_support::ReadFile(izlaz));
    bool posleZaglavlja = false;
    for (std::string linija; std::getline(tekst, linija);) {
        // With -slt, 7za first prints the archive's own properties, which include a "Path = " line
        // naming the archive itself, and only after the dashed line are the entries listed; this
        // flag keeps that first Path line out of the set.
        if (linija == "----------") posleZaglavlja = true;
        // rfind with position 0 is a starts-with test; substr(7) drops "Path = ", leaving e.g.
        // "log/dublje/a.log".
        if (posleZaglavlja && linija.rfind("Path = ", 0) == 0) imena.insert(linija.substr(7));
    }
    std::filesystem::remove(izlaz);
    return imena;
}

// radnja is declared before izvrsilac, so the installation, its environment and its current folder
// exist before the executor is constructed, and they outlive it on teardown.
class RadniFolderTest : public ::testing::Test {
protected:
    Radnja radnja;
    TIBEWrapper izvrsilac;
};

// As the expectation shows, files whose names carry .log or .txt in any case and with any suffix
// are copied, y.ini is not, and neither are files in an unrelated subfolder (old/z.log) or in a
// folder merely named like a log (backup.log/u.txt). The base's log folder is copied with its
// subfolders, and the configured folder's files are merged into log/. app.log comes from Radnja's
// constructor.
TEST_F(RadniFolderTest, CollectsTheLogAndTextFilesAndTheLogFolders) {
    for (const char* ime : {"app.log1", "APP.LOG.old", "notes.txt", "x.txt.bak", "y.ini", "old/z.log", "backup.log/u.txt"}) {
        radnja.Pisi(ime, ime);
    }
    radnja.Pisi("log/stari/dublje.log", "d");
    const std::string dodatni = radnja.Privremeni() + "/dodatni";
    test_support::TempFolder uzgred;
    std::filesystem::create_directories(dodatni);
    test_support::WriteFile(dodatni + "/extra.log", "e");
    test_support::WriteFile(dodatni + "/pelorin.log", "iz dodatnog");
    radnja.PisiKonfig({{"lokalno.logDirektorijum", dodatni}});
    // Emptying the work folder first gives DohvatiLogove a known starting point.
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    ASSERT_TRUE(izvrsilac.DohvatiLogove()->DajUspeh());
    EXPECT_EQ(Sadrzaj(radnja.Radni()),
              (std::set<std::string>{"app.log", "app.log1", "APP.LOG.old", "notes.txt", "x.txt.bak", "log/", "log/pelorin.log",
                                     "log/stari/", "log/stari/dublje.log", "log/extra.log"}));
    // Both the base's log/pelorin.log ("prodaja") and the configured folder's file exist, and the
    // configured folder's content is the one that ends up in the work folder.
    EXPECT_EQ(test_support::ReadFile(radnja.Radni() + "/log/pelorin.log"), "iz dodatnog");
}

TEST_F(RadniFolderTest, TheLogFolderIsFoundWithoutRegardToCaseAndNotCopiedTwice) {
    std::filesystem::rename(radnja.Fajl("log"), radnja.Fajl("Log"));
    radnja.PisiKonfig({{"lokalno.logDirektorijum", radnja.Fajl("LOG")}});
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    ASSERT_TRUE(izvrsilac.DohvatiLogove()->DajUspeh());
    EXPECT_TRUE(std::filesystem::exists(radnja.Radni() + "/log/pelorin.log"));

    // A configured folder that is not there fails the step after the base's logs.
    radnja.PisiKonfig({{"lokalno.logDirektorijum", radnja.Fajl("nema")}});
    // The base's folder, now named Log, is still present here, so only the missing configured
    // folder can cause this throw; after it is removed, the call still throws.
    EXPECT_THROW(izvrsilac.DohvatiLogove(), platform::FileError);
    std::filesystem::remove_all(radnja.Fajl("Log"));
    EXPECT_THROW(izvrsilac.DohvatiLogove(), platform::FileError);
}

TEST_F(RadniFolderTest, CollectsTheSettingsWithThePasswordsOfTheConfigurationMasked) {
    radnja.Pisi("podesavanje/dodatno/a.ini", "a=1");
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    ASSERT_TRUE(izvrsilac.DohvatiPodesavanja()->DajUspeh());
    EXPECT_TRUE(std::filesystem::exists(radnja.Radni() + "/podesavanje/settings.ini"));
    EXPECT_TRUE(std::filesystem::exists(radnja.Radni() + "/podesavanje/dodatno/a.ini"));
    const std::string kopija = test_support::ReadFile(radnja.Radni() + "/confQV.json");
    // The copy equals the generated settings with only udaljeno.password and zec.pass replaced by
    // "***", so every other key and the layout stay byte-for-byte.
    EXPECT_EQ(kopija, radnja.Konfig({{"udaljeno.password", "***"}, {"zec.pass", "***"}}));
    EXPECT_EQ(kopija.find(test_support::Services().ftpPassword), std::string::npos);

    std::filesystem::remove_all(radnja.Fajl("podesavanje"));
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    // Without a podesavanje folder the step throws. The checks below show that it has already
    // created podesavanje/ in the work folder and has not yet written confQV.json.
    EXPECT_THROW(izvrsilac.DohvatiPodesavanja(), platform::FileError);
    EXPECT_TRUE(std::filesystem::is_directory(radnja.Radni() + "/podesavanje"));
    EXPECT_FALSE(std::filesystem::exists(radnja.Radni() + "/confQV.json"));
}

TEST_F(RadniFolderTest, PacksEverythingBelowTheWorkFolderIntoTheNamedArchive) {
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    test_support::WriteFile(radnja.Radni() + "/README", "bez nastavka");
    std::filesystem::create_directories(radnja.Radni() + "/log/dublje");
    test_support::WriteFile(radnja.Radni() + "/log/dublje/a.log", "a");
    // The archive holds the work folder's tree, including files without an extension and nested
    // directories, and Folderi records the name with .7z added and the root it was packed from.
    const auto rezultat = izvrsilac.ArhivirajDirektorijum("Logovi--abcdefgh", false);
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    EXPECT_EQ(izvrsilac.Folderi->NazivArhive, "Logovi--abcdefgh.7z");
    EXPECT_EQ(izvrsilac.Folderi->KorenArhive, radnja.Radni());
    EXPECT_EQ(UArhivi(radnja.Radni() + "/Logovi--abcdefgh.7z"),
              (std::set<std::string>{"README", "log", "log/dublje", "log/dublje/a.log"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(radnja.Fajl("archLog.txt")));  // the current folder's

    // The base-folder variant writes into backup/ and leaves every archive out.
    radnja.Pisi("stara.7z", "x");
    // With true, the archive is written to backup/ under the base folder. It takes its content
    // from the base folder, so it holds app.log, and any .7z file there is left out.
    ASSERT_TRUE(izvrsilac.ArhivirajDirektorijum("Baza", true)->DajUspeh());
    const std::set<std::string> bazni = UArhivi(radnja.Fajl("backup/Baza.7z"));
    EXPECT_TRUE(bazni.contains("app.log"));
    EXPECT_FALSE(bazni.contains("stara.7z"));
}

// Each case runs a fresh TIBEWrapper against a fake archiver chosen through KOLVIRA_7ZA. Exit code
// 1 counts as success, exit 2 fails but leaves the archive, exit 0 without an archive fails, and a
// run past the 1.5 s limit fails with its archive removed.
TEST_F(RadniFolderTest, AnArchiverThatFailsOrOutlivesItsLimitFailsTheStep) {
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    const std::string pid = radnja.Privremeni() + "/7za.pid";
    // The fifth argument is the archive: each fake leaves one behind.
    const struct {
        const char* skripta;
        bool uspeh;
        bool arhivaOstaje;
    } slucajevi[] = {
        {"touch \"$5\"; exit 1", true, true},
        {"touch \"$5\"; exit 2", false, true},
        {"exit 0", false, false},
        {"touch \"$5\"; echo $$ > PID; exec sleep 60", false, false},
    };
    // The limit lives in the shared Rokovi(), so it is saved here and put back after the loop; 1.5
    // s keeps the sleeping case short.
    const auto prethodni = Rokovi().sedamZa.load();
    Rokovi().sedamZa = std::chrono::milliseconds(1500);
    for (const auto& s : slucajevi) {
        std::string skripta = std::string("#!/bin/sh\n") + s.skripta + "\n";
        // Replaces the token PID with the pid file's path, or replaces nothing at the script's end
        // when the token is absent. The fourth case thus writes $$ to 7za.pid, and exec keeps that
        // pid for sleep.
        skripta.replace(skripta.find("PID") == std::string::npos ? skripta.size() : skripta.find("PID"),
                        skripta.find("PID") == std::string::npos ? 0 : 3, pid);
        test_support::WriteFile(radnja.Privremeni() + "/7za", skripta);
        std::filesystem::permissions(radnja.Privremeni() + "/7za", std::filesystem::perms::owner_all);
        const test_support::EnvSetting sedamZa("KOLVIRA_7ZA", radnja.Privremeni() + "/7za");
        TIBEWrapper svoj;
        const auto rezultat = svoj.ArhivirajDirektorijum("arhiva", false);
        EXPECT_EQ(rezultat->DajUspeh(), s.uspeh) << s.skripta;
        if (!s.uspeh) {
            EXPECT_EQ(rezultat->DajPoruku(), "Greska pri arhiviranju direktorijuma: " + radnja.Radni());
        }
        EXPECT_EQ(std::filesystem::exists(radnja.Radni() + "/arhiva.7z"), s.arhivaOstaje) << s.skripta;
        std::filesystem::remove(radnja.Radni() + "/arhiva.7z");
    }
    Rokovi().sedamZa = prethodni;
    // The archiver that outlived the limit has been ended.
    const pid_t zaostao = std::stoi(test_support::ReadFile(pid));
    // Signal 0 only checks that the process exists, so a non-zero result means the sleeping
    // archiver is gone.
    EXPECT_NE(::kill(zaostao, 0), 0);
}

}  // namespace
