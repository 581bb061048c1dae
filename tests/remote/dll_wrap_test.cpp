// The script-library wrapper: what its callbacks log and how they set the run's
// verdict, the work folder it empties, and the database operations against the
// loopback server through the built library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "platform/process_start.h"
#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "services/helper.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

// SetUp initializes the executor and requires its DllWrap to exist before each test.
class DllWrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        izvrsilac.Inicijalizuj();
        ASSERT_NE(izvrsilac.DllWrap, nullptr);
    }

    // Returns the text part of each log line from index od onward. The three nested finds locate
    // the third " - ". For example, "d - t - Info - Brisanje" yields "Brisanje".
    std::vector<std::string> LinijePosle(std::size_t od) const {
        const auto linije = radnja.LogLinije();
        std::vector<std::string> tekstovi;
        for (std::size_t i = od; i < linije.size(); ++i) {
            // "date - time - level - text"
            const auto mesto = linije[i].find(" - ", linije[i].find(" - ", linije[i].find(" - ") + 3) + 3);
            tekstovi.push_back(linije[i].substr(mesto + 3));
        }
        return tekstovi;
    }

    // Opening a connection shows whether the database accepts connections. A DatabaseError counts
    // as refused, for example after a shutdown.
    bool MozeDaSePoveze() const {
        db::Connection konekcija(test_support::ConnectionParamsFor(radnja.lokalna));
        try {
            konekcija.Open();
            return true;
        } catch (const platform::DatabaseError&) {
            return false;
        }
    }

    Radnja radnja;
    TIBEWrapper izvrsilac;
};

// Each case first sets sveUspesno to true and notes the log length. It then checks the callback's
// return value, the verdict afterwards and the lines added.
TEST_F(DllWrapTest, CallbacksLogWhatTheLibraryReportsAndSetTheVerdict) {
    const struct {
        std::function<int()> poziv;
        int rezultat;
        bool uspesnoPosle;
        std::vector<std::string> linije;
    } slucajevi[] = {
        {[] { return NaNapretku("stmt", "Executing IBEBlock..."); }, 0, true, {"ibescript.dll radi: stmt"}},
        {[] { return NaNapretku("stmt", "executing ibeblock..."); }, 0, true, {"ibescript.dll radi: stmt", "executing ibeblock..."}},
        {[] { return NaZavrsetku("done", 1); }, 0, true, {}},
        {[] { return NaZavrsetku("stmt", 2); }, 0, false, {"ibescript.dll nije uspeo da izvrsi: stmt"}},
        {[] { return NaGresci(nullptr, nullptr); }, 0, false, {"ibescript.dll prijavljuje gresku: ", "ibescript.dll tekst: "}},
        {[] { return NaGresci("stmt", "boom"); }, 0, false, {"ibescript.dll prijavljuje gresku: boom", "ibescript.dll tekst: stmt"}},
        {[] { return NaGresciKonekcije("refused"); }, 1, true, {"ibescript.dll prijavljuje gresku pri konekciji: refused"}},
    };
    for (const auto& s : slucajevi) {
        sveUspesno = true;
        const std::size_t pre = radnja.LogLinije().size();
        EXPECT_EQ(s.poziv(), s.rezultat);
        EXPECT_EQ(sveUspesno.load(), s.uspesnoPosle);
        EXPECT_EQ(LinijePosle(pre), s.linije);
    }
    // Starting from false, a connection error leaves the verdict false, so it never sets it.
    sveUspesno = false;
    NaGresciKonekcije("x");
    EXPECT_FALSE(sveUspesno.load());
}

TEST_F(DllWrapTest, TheLastWrapperMadeSetsStopOnErrorsForAll) {
    // prekiniNaGresci is shared by all wrappers, and each constructor overwrites it with its last
    // argument, so the newest wrapper decides.
    TDllWrap prvi(izvrsilac.Folderi.get(), izvrsilac.FtpPodesavanja.get(), izvrsilac.IbePodesavanja.get(), true);
    EXPECT_TRUE(prekiniNaGresci.load());
    TDllWrap drugi(izvrsilac.Folderi.get(), izvrsilac.FtpPodesavanja.get(), izvrsilac.IbePodesavanja.get(), false);
    EXPECT_FALSE(prekiniNaGresci.load());
}

TEST_F(DllWrapTest, EmptyingTheWorkFolderKeepsItPrivateAndNeverLeavesIt) {
    const std::string radni = radnja.Radni();
    izvrsilac.DllWrap->OcistiRadniFolder();
    struct stat stanje {};
    // lstat reads the folder itself, not a link target, and its permissions must be owner-only.
    ASSERT_EQ(::lstat(radni.c_str(), &stanje), 0);
    EXPECT_EQ(stanje.st_mode & 0777, 0700U);
    EXPECT_TRUE(radnja.ImaLiniju("Debug - Brisanje fajlova."));

    // Everything inside goes, a link as a link: what it points to stays.
    const std::string spolja = radnja.Privremeni() + "/spolja";
    std::filesystem::create_directories(spolja);
    test_support::WriteFile(spolja + "/ostaje.txt", "x");
    std::filesystem::create_directories(radni + "/a/b");
    test_support::WriteFile(radni + "/a/b/c.txt", "x");
    test_support::WriteFile(radni + "/bez-nastavka", "x");
    // The link points outside the work folder; emptying must remove the link but not what it
    // points to.
    std::filesystem::create_directory_symlink(spolja, radni + "/veza");
    ::chmod(radni.c_str(), 0755);
    izvrsilac.DllWrap->OcistiRadniFolder();
    EXPECT_TRUE(std::filesystem::is_empty(radni));
    EXPECT_TRUE(std::filesystem::exists(spolja + "/ostaje.txt"));
    ASSERT_EQ(::lstat(radni.c_str(), &stanje), 0);
    EXPECT_EQ(stanje.st_mode & 0777, 0700U);

    // A work folder that is a link is refused, and its target left alone.
    std::filesystem::remove(radni);
    std::filesystem::create_directory_symlink(spolja, radni);
    // A work folder that is a symbolic link makes OcistiRadniFolder throw FileError before
    // anything is deleted.
    EXPECT_THROW(izvrsilac.DllWrap->OcistiRadniFolder(), platform::FileError);
    EXPECT_TRUE(std::filesystem::exists(spolja + "/ostaje.txt"));
    std::filesystem::remove(radni);
}

TEST_F(DllWrapTest, ServerLogLandsInTheWorkFolderUnderTodaysName) {
    izvrsilac.DllWrap->OcistiRadniFolder();
    // The server log file is named with the date from THelper.
    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(7));
    EXPECT_TRUE(std::filesystem::is_regular_file(radnja.Radni() + "/serverLog-" + THelper().DanasnjiDatum() + ".txt"));
    EXPECT_TRUE(radnja.ImaLiniju("Info - Uzimam fb serverski log."));
}

TEST_F(DllWrapTest, AServerLogThatFailsEndsFalseAndStopsOnlyWhenAskedTo) {
    izvrsilac.DllWrap->OcistiRadniFolder();
    const std::string lozinka = "Pogresna-Lozinka-31";
    izvrsilac.IbePodesavanja->Baza.Lozinka = lozinka;
    // With a wrong password the server log fails. The wrapper was made without stopping on errors,
    // so the stop line must not appear.
    EXPECT_FALSE(izvrsilac.DllWrap->Izvrsi(7));
    EXPECT_TRUE(radnja.ImaLiniju("ibescript.dll prijavljuje gresku: Greska prilikom uzimanja serverskog loga."));
    EXPECT_FALSE(radnja.ImaLiniju("Proces staje zbog prethodnih gresaka."));

    // A new wrapper made with true turns stopping on errors on, so the same failure now also logs
    // the stop line.
    TDllWrap zaustavlja(izvrsilac.Folderi.get(), izvrsilac.FtpPodesavanja.get(), izvrsilac.IbePodesavanja.get(), true);
    EXPECT_FALSE(zaustavlja.Izvrsi(7));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Proces staje zbog prethodnih gresaka."));
    // The wrong password must never appear in the log.
    EXPECT_EQ(radnja.Log().find(lozinka), std::string::npos);
}

TEST_F(DllWrapTest, AFailedShutdownIsRetriedOnceAfterASingleUserOnline) {
    ASSERT_TRUE(izvrsilac.DllWrap->Izvrsi(3));
    // After Izvrsi(3) the database refuses connections.
    EXPECT_FALSE(MozeDaSePoveze());
    const std::size_t pre = radnja.LogLinije().size();
    // Already shut down: the first attempt fails, the one after the online works.
    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(3));
    std::vector<std::string> redosled;
    for (const std::string& linija : LinijePosle(pre)) {
        // Only the shutdown and online lines are kept, in log order, so other lines between them
        // do not break the comparison.
        if (linija == "Izvrsavam shutdown baze." || linija == "Shutdown nije uspeo, pokusavam Online pa Shutdown." ||
            linija == "Izvrsavam online baze." || linija == "Shutdown je sada uspeo") {
            redosled.push_back(linija);
        }
    }
    EXPECT_EQ(redosled, (std::vector<std::string>{"Izvrsavam shutdown baze.", "Shutdown nije uspeo, pokusavam Online pa Shutdown.",
                                                  "Izvrsavam online baze.", "Izvrsavam shutdown baze.", "Shutdown je sada uspeo"}));
    // Izvrsi(0) brings the database back so that connections work again.
    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(0));
    EXPECT_TRUE(MozeDaSePoveze());
}

TEST_F(DllWrapTest, ARestoreReplacesTheDatabaseOnlyAfterItsFullShutdown) {
    radnja.lokalna.RunSql("create table vracanje (a integer); insert into vracanje values (1); commit;");
    const auto& servisi = test_support::Services();
    // The backup is placed in the database's own folder, where the server can read it.
    izvrsilac.Folderi->KorenArhive = radnja.lokalna.Folder();  // where the server can read the backup
    izvrsilac.Folderi->NazivArhive = "kopija.fbk";
    const platform::ProgramRun gbak{"gbak", {"-b", radnja.lokalna.ConnectionString(), radnja.lokalna.Folder() + "/kopija.fbk"}, "",
                                    {{"ISC_USER", servisi.fbUser}, {"ISC_PASSWORD", servisi.fbPassword}}, ""};
    ASSERT_TRUE(platform::RunAndWait(gbak, std::chrono::seconds(60)).Succeeded());
    // This row is added after the backup, so a restore from it must leave only the first row.
    radnja.lokalna.RunSql("insert into vracanje values (2); commit;");

    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(4)) << radnja.Log();
    EXPECT_EQ(radnja.lokalna.QueryColumn("select count(*) from vracanje"), std::vector<std::string>{"1"});
    // The restore leaves no .temp file beside the database.
    EXPECT_FALSE(std::filesystem::exists(radnja.lokalna.Path() + ".temp"));
    // The restore has cleared stop-on-errors for every wrapper.
    EXPECT_FALSE(prekiniNaGresci.load());
}

TEST_F(DllWrapTest, AScriptFileAndTheRecompileRunInSingleUserModeAndEndOnline) {
    // Pisi writes the script file and Fajl gives its path, which the settings point to.
    radnja.Pisi("skripta.sql", "create table iz_skripte (a integer);\ninsert into iz_skripte values (7);\n");
    izvrsilac.IbePodesavanja->SkriptFajl = radnja.Fajl("skripta.sql");
    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(5)) << radnja.Log();
    EXPECT_TRUE(radnja.ImaLiniju("Info - Konektujem se na bazu."));
    EXPECT_TRUE(radnja.ImaLiniju("Info - Izvrsavam skriptu na bazi."));
    EXPECT_EQ(radnja.lokalna.QueryColumn("select a from iz_skripte"), std::vector<std::string>{"7"});

    // Izvrsi(6) recompiles all procedures, and the database must accept connections afterwards.
    EXPECT_TRUE(izvrsilac.DllWrap->Izvrsi(6));
    EXPECT_TRUE(radnja.ImaLiniju("Info - Izvrsavam rekompajliranje svih procedura u bazi."));
    EXPECT_TRUE(MozeDaSePoveze());
}

}  // namespace
