/*
 * Tests how THelper finds dbxconnections.ini and splits an entry's Database value into server,
 * port, folder and file. The fixture points KOLVIRA_DBX_FOLDER at one temporary folder and passes
 * the other as a "--" program argument. When both hold the file, the first wins. The ini reader
 * ignores case and a byte order mark and records the raw value. When it finds none, a line scan
 * that is strict about case and layout is tried, and a value found that way leaves DbxDatabase
 * empty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/places.h"
#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"
#include "services/helper.h"

namespace {

using test_support::EnvSetting;
using test_support::TempFolder;
using test_support::CurrentFolder;

// "deljeno" stands for the shared documents folder, "baza" for the base folder given
// on the command line.
class DbxTest : public ::testing::Test {
protected:
    test_support::TempFolder deljeno_;
    test_support::TempFolder baza_;
    test_support::EnvSetting okruzenje_{"KOLVIRA_DBX_FOLDER", deljeno_.Path()};
    THelper helper_;

    void SetUp() override { platform::SetProgramArguments({"--" + baza_.Path()}); }
    // Cleared so later tests see no base folder argument.
    void TearDown() override { platform::SetProgramArguments({}); }
};

// A case either lists the expected parts and connection string, or only the failure message.
struct SlucajParsiranja {
    std::string vrednost;
    std::string server, port, folder, fajl, konekcija;
    std::string greska;  // the message when the lookup fails
};

TEST_F(DbxTest, DatabaseValuesParseIntoServerPortFolderAndFile) {
    const SlucajParsiranja slucajevi[] = {
        {"pos.fdb", "localhost", "3050", "", "pos.fdb", "localhost/3050:pos.fdb", ""},
        {"C:\\Baza\\pos.fdb", "localhost", "3050", "C:\\Baza\\", "pos.fdb", "localhost/3050:C:\\Baza\\pos.fdb", ""},
        {"Baza\\pos.fdb", "localhost", "3050", "Baza\\", "pos.fdb", "localhost/3050:Baza\\pos.fdb", ""},
        {"\\\\srv\\deljeno\\pos.fdb", "localhost", "3050", "\\\\srv\\deljeno\\", "pos.fdb",
         "localhost/3050:\\\\srv\\deljeno\\pos.fdb", ""},
        {"server1:C:\\Baza\\pos.fdb", "server1", "3050", "C:\\Baza\\", "pos.fdb", "server1/3050:C:\\Baza\\pos.fdb", ""},
        {"127.0.0.1:C:\\Baza\\pos.fdb", "127.0.0.1", "3050", "C:\\Baza\\", "pos.fdb",
         "localhost/3050:C:\\Baza\\pos.fdb", ""},
        {"server1/3051:D:\\Baza\\pos.fdb", "server1", "3051", "D:\\Baza\\", "pos.fdb",
         "server1/3051:D:\\Baza\\pos.fdb", ""},
        {"server1:pos", "server1", "3050", "", "pos", "server1/3050:pos", ""},
        {"server1/3051:pos", "server1", "3051", "", "pos", "server1/3051:pos", ""},
        {"linuxsrv:/opt/db/pos.fdb", "linuxsrv", "3050", "/opt/db/", "pos.fdb", "linuxsrv/3050:/opt/db//pos.fdb", ""},
        {"server1:C:/Baza/pos.fdb", "server1", "3050", "C:/Baza/", "pos.fdb", "server1/3050:C:/Baza/pos.fdb", ""},
        {"C:/Baza/pos.fdb", "C", "3050", "/Baza/", "pos.fdb", "C/3050:/Baza//pos.fdb", ""},
        {"C:pos.fdb", "C", "3050", "", "pos.fdb", "C/3050:pos.fdb", ""},
        {"server1:\\Baza\\pos.fdb", "localhost", "3050", "server1:\\Baza\\", "pos.fdb",
         "localhost/3050:server1:\\Baza\\pos.fdb", ""},
        {"server1:", "server1", "3050", "", "", "server1/3050:", ""},
        {"server1/3051:", "", "", "", "", "", "Problem u citanju konekcije"},
        {"a:b:c:d", "", "", "", "", "", "Parsiranje dbx nije proslo ok za: a:b:c:d"},
        // Linux paths split at their last "/".
        {"/var/db/pos.fdb", "localhost", "3050", "/var/db/", "pos.fdb", "localhost/3050:/var/db//pos.fdb", ""},
        {"localhost:/var/db/pos.fdb", "localhost", "3050", "/var/db/", "pos.fdb", "localhost/3050:/var/db//pos.fdb", ""},
        {"127.0.0.1/3051:/var/db/pos.fdb", "127.0.0.1", "3051", "/var/db/", "pos.fdb",
         "localhost/3051:/var/db//pos.fdb", ""},
        {"Baza/pos.fdb", "localhost", "3050", "Baza/", "pos.fdb", "localhost/3050:Baza/pos.fdb", ""},
    };
    std::string ini;
    for (std::size_t i = 0; i < std::size(slucajevi); ++i) {
        // All cases go into one file as sections k0, k1 and so on, and each is then looked up by
        // its number.
        ini += "[k" + std::to_string(i) + "]\nDriverName=Firebird\nDatabase=" + slucajevi[i].vrednost + "\n\n";
    }
    deljeno_.Write("dbxconnections.ini", ini);

    for (std::size_t i = 0; i < std::size(slucajevi); ++i) {
        const auto& s = slucajevi[i];
        SCOPED_TRACE(s.vrednost);
        const auto rezultat = helper_.CitajDbxKonekciju("k" + std::to_string(i));
        if (!s.greska.empty()) {
            EXPECT_FALSE(rezultat->DajUspeh());
            EXPECT_EQ(rezultat->DajPoruku(), s.greska);
            continue;
        }
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        const TFBBaza baza = rezultat->DajVrednost();
        EXPECT_EQ(baza.Server, s.server);
        EXPECT_EQ(baza.Port, s.port);
        EXPECT_EQ(baza.Folder, s.folder);
        EXPECT_EQ(baza.Fajl, s.fajl);
        EXPECT_EQ(baza.DajKonekcioniString(), s.konekcija);
        // The raw Database value is kept as it was read.
        EXPECT_EQ(baza.DbxDatabase, s.vrednost);
    }
}

TEST_F(DbxTest, AccountComesFromTheEntry) {
    deljeno_.Write("dbxconnections.ini",
                   "[baza2006]\nDatabase=/var/db/pos.fdb\nUser_Name=prodavac\nPassword=tajna\n"
                   "[bat_2006]\nDatabase=centrala:/db/bat.fdb\n");
    // false reads the [baza2006] entry and true reads [bat_2006]. The user and password come from
    // the entry and stay empty where it has none.
    const TFBBaza lokalna = helper_.CitajDbxBazu(false)->DajVrednost();
    EXPECT_EQ(lokalna.Korisnik, "prodavac");
    EXPECT_EQ(lokalna.Lozinka, "tajna");
    const TFBBaza centralna = helper_.CitajDbxBazu(true)->DajVrednost();
    EXPECT_EQ(centralna.Server, "centrala");
    EXPECT_EQ(centralna.Korisnik, "");
    EXPECT_EQ(centralna.Lozinka, "");
}

TEST_F(DbxTest, SharedFileWinsOverTheBaseFolder) {
    // With only the base folder's file present, that file is used.
    baza_.Write("dbxconnections.ini", "[baza2006]\nDatabase=iz_baze.fdb\n[samo]\nDatabase=x.fdb\n");
    EXPECT_EQ(helper_.CitajDbxKonekciju("baza2006")->DajVrednost().Fajl, "iz_baze.fdb");

    deljeno_.Write("dbxconnections.ini", "[baza2006]\nDatabase=deljena.fdb\n");
    EXPECT_EQ(helper_.CitajDbxKonekciju("baza2006")->DajVrednost().Fajl, "deljena.fdb");
    // Once the shared file exists, the base folder's file is not read at all, so a section found
    // only there is missing. The message names the section.
    EXPECT_EQ(helper_.CitajDbxKonekciju("samo")->DajPoruku(), "Ne mogu da procitam podatke o samo iz dbxconnections.ini");
}

TEST_F(DbxTest, NoFileInEitherPlace) {
    const auto rezultat = helper_.CitajDbxKonekciju("baza2006");
    EXPECT_FALSE(rezultat->DajUspeh());
    EXPECT_EQ(rezultat->DajPoruku(), "Ne postoji dbxconnections.ini!");
}

TEST_F(DbxTest, ShortBaseArgumentMeansTheCurrentFolder) {
    test_support::TempFolder tekuci;
    tekuci.Write("dbxconnections.ini", "[baza2006]\nDatabase=ovde.fdb\n");
    const test_support::CurrentFolder uTekucem(tekuci.Path());
    // A "-" argument is too short to name a folder, so the current folder is searched.
    platform::SetProgramArguments({"-"});
    EXPECT_EQ(helper_.CitajDbxKonekciju("baza2006")->DajVrednost().Fajl, "ovde.fdb");
}

struct SlucajSkeniranja {
    const char* opis;
    const char* sadrzaj;
    const char* naziv;
    std::string fajl;  // empty: the lookup fails for a missing value
};

TEST_F(DbxTest, LineScanForHeadersTheIniReaderDoesNotSee) {
    // The scan finds the header even after other text on its line. The value is trimmed and ends
    // at the next "=" or the line end, with a trailing CR dropped. The header and key must match
    // in case, and the key must start in the first column. A key line without "=", a following
    // section or an empty value all make the lookup fail.
    const SlucajSkeniranja slucajevi[] = {
        {"text before the header", "x[BAZA2006]\nDatabase = pos.fdb \n", "BAZA2006", "pos.fdb"},
        {"value ends at the next =", "x[BAZA2006]\r\nDatabase=a=b\r\n", "BAZA2006", "a"},
        {"header matches exactly", "x[baza2006]\nDatabase=pos.fdb\n", "BAZA2006", ""},
        {"key matches exactly", "x[BAZA2006]\ndatabase=pos.fdb\n", "BAZA2006", ""},
        {"key from the first column", "x[BAZA2006]\n Database=pos.fdb\n", "BAZA2006", ""},
        {"line without =", "x[BAZA2006]\nDatabase\nDatabase=b.fdb\n", "BAZA2006", ""},
        {"stops at the next section", "x[BAZA2006]\nDriverName=FB\n[drugi]\nDatabase=tudja.fdb\n", "BAZA2006", ""},
        {"empty ini value then the scan", "[BAZA2006]\nDatabase=\n", "BAZA2006", ""},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.opis);
        deljeno_.Write("dbxconnections.ini", s.sadrzaj);
        const auto rezultat = helper_.CitajDbxKonekciju(s.naziv);
        if (s.fajl.empty()) {
            EXPECT_EQ(rezultat->DajPoruku(),
                      "Ne mogu da procitam podatke o " + std::string(s.naziv) + " iz dbxconnections.ini");
            continue;
        }
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        EXPECT_EQ(rezultat->DajVrednost().Fajl, s.fajl);
        // Values found by the line scan leave DbxDatabase empty.
        EXPECT_EQ(rezultat->DajVrednost().DbxDatabase, "");
    }
}

TEST_F(DbxTest, IniReaderIgnoresCaseAndAByteOrderMark) {
    // A byte order mark before the header and an upper-case key are both accepted by the ini
    // reader, which also records the raw value.
    deljeno_.Write("dbxconnections.ini", "\xEF\xBB\xBF[baza2006]\nDATABASE=pos.fdb\n");
    const auto rezultat = helper_.CitajDbxBazu(false);
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    EXPECT_EQ(rezultat->DajVrednost().DbxDatabase, "pos.fdb");
}

}  // namespace
