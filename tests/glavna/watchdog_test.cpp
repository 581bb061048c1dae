// The watchdog's findings and the idle timer, on a clock that the test moves.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "support/env_setting.h"
#include "support/glavna/omotac_restarta.h"
#include "support/glavna/shell_test.h"
#include "support/second_user.h"
#include "support/temp_folder.h"

namespace glavna_test {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t kSat = 3600000;

class WatchdogTest : public ShellTest {
protected:
    WatchdogTest() { prodavnica.AllowReplication(); }

    void Pocni(int autoSinhro, milliseconds minut) {
        moduli.podesavanja.autoSinhro = autoSinhro;
        PodesavanjaForme podesavanja;
        podesavanja.minut = minut;
        podesavanja.sada = [this] { return platform::DateTime::FromMilliseconds(sat_.load()); };
        Napravi(podesavanja);
    }
    void Pomeri(std::int64_t ms) { sat_ += ms; }

    // A step stuck through four findings two hours apart: the second and the fourth
    // start the restart script.
    void CetiriNalaza() {
        moduli.Zadrzi();
        Pocni(-1, milliseconds(1000));
        Vozi([&] {
            NaGlavnoj([&] { forma->FormCreate(); });
            ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 1; }));
            for (int nalaz = 1; nalaz <= 4; ++nalaz) {
                Pomeri(2 * kSat);
                NaGlavnoj([&] { forma->ProveraVreme(); });
            }
            moduli.Pusti();
        });
    }

    std::atomic<std::int64_t> sat_{platform::DateTime::EncodeDate(2025, 3, 7).Milliseconds()};
};

TEST_F(WatchdogTest, WithTheLoopOffATickOnlyWritesItsTwoLines) {
    Pocni(0, milliseconds(1000));
    Vozi([&] { NaGlavnoj([&] { forma->ProveraVreme(); }); });
    EXPECT_TRUE(prodavnica.Log().HasEnding("wd -- startovao ok 1 "));
    EXPECT_TRUE(prodavnica.Log().HasEnding("wd -- return ok zaustavljena je sinhro 1 "));
    EXPECT_EQ(forma->WatchdogCount(), 0);
}

TEST_F(WatchdogTest, AStuckStepIsRestartedTwiceThenTheRestartScriptRuns) {
    prodavnica.SetLoopTiming("0", "3");
    const std::string skripta = prodavnica.Base() + "/Sinhro.sh";
    std::ofstream(skripta) << "#!/bin/sh\necho x >> \"$PWD/restartovan\"\n";
    chmod(skripta.c_str(), 0755);
    moduli.Zadrzi();
    Pocni(-1, milliseconds(1000));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 1; }));
        Pomeri(3 * kSat);
        NaGlavnoj([&] { forma->ProveraVreme(); });
        EXPECT_EQ(prodavnica.Log().CountEnding("wd -- sve ok"), 1) << "exactly as old as the limit is no finding";
        Pomeri(1);
        for (int nalaz = 1; nalaz <= 3; ++nalaz) {
            NaGlavnoj([&] { forma->ProveraVreme(); });
            EXPECT_EQ(forma->WatchdogCount(), nalaz);
            EXPECT_EQ(forma->SinhroWatchdogSati(), 1);
            EXPECT_EQ(forma->BrojZivihKarika(), 1) << "no chain beside the stuck one";
            Pomeri(2 * kSat);
        }
        EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG AKTIVAN"), 3);
        EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG STARTUJEM THREAD"), 2);
        EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG RESTARTUJE APLIKACIJU"), 1);
        EXPECT_TRUE(Sacekaj([&] { return std::filesystem::exists(prodavnica.Base() + "/restartovan"); }));
        // The stuck step returns; its link hands over to the restarted chain, which
        // begins idle.
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") >= 2; }));
        EXPECT_LE(forma->BrojZivihKarika(), 1);
    });
    EXPECT_EQ(moduli.NajviseIstovremeno(), 1);
}

// A restart script that cannot run is said in the log at every finding that tries it,
// with its path and the reason.
struct NeispravnaSkripta {
    const char* opis;
    const char* sadrzaj;  // nullptr: no script
    std::filesystem::perms dozvole;
    std::string razlog;  // the log line up to the script's path
    std::string dodatak;  // after the path
};
void PrintTo(const NeispravnaSkripta& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class WatchdogSkripta : public WatchdogTest, public ::testing::WithParamInterface<NeispravnaSkripta> {};

TEST_P(WatchdogSkripta, EachFindingThatCannotRunTheScriptSaysWhy) {
    const auto& slucaj = GetParam();
    prodavnica.SetLoopTiming("0", "1");
    const std::string skripta = prodavnica.Base() + "/Sinhro.sh";
    if (slucaj.sadrzaj != nullptr) {
        std::ofstream(skripta) << slucaj.sadrzaj;
        std::filesystem::permissions(skripta, slucaj.dozvole);
    }
    CetiriNalaza();
    EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG RESTARTUJE APLIKACIJU"), 2);
    EXPECT_EQ(prodavnica.Log().CountEnding(slucaj.razlog + skripta + slucaj.dodatak), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Slucajevi, WatchdogSkripta,
    ::testing::Values(
        NeispravnaSkripta{"missing", nullptr, std::filesystem::perms::none, "WATCHDOG Nema skripte za restart: ", ""},
        NeispravnaSkripta{"not_executable", "#!/bin/sh\nexit 0\n", std::filesystem::perms::owner_read |
                          std::filesystem::perms::owner_write, "WATCHDOG Skripta za restart nije izvrsna: ", ""},
        NeispravnaSkripta{"without_its_interpreter", "#!/nema/takvog/tumaca\n", std::filesystem::perms::owner_all,
                          "WATCHDOG Skripta za restart se ne pokrece: ", " (No such file or directory)"}),
    [](const auto& slucaj) { return std::string(slucaj.param.opis); });

// Run as root, the watchdog does not run a restart script that another user could have
// replaced, itself or through its folder: each finding that tries it says so, and the
// script never runs.
enum class TudjaSkripta { WritableByOthers, InAnotherUsersFolder };

class WatchdogTudjaSkripta : public WatchdogTest, public ::testing::WithParamInterface<TudjaSkripta> {};

TEST_P(WatchdogTudjaSkripta, ARootCopyRunsNoScriptAnotherUserCanChange) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as the copy it stands for";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    prodavnica.SetLoopTiming("0", "1");
    const std::string skripta = prodavnica.Base() + "/Sinhro.sh";
    std::ofstream(skripta) << "#!/bin/sh\necho x >> \"$PWD/restartovan\"\n";
    std::string mesto = skripta;
    if (GetParam() == TudjaSkripta::WritableByOthers) {
        ASSERT_EQ(chmod(skripta.c_str(), 0777), 0);
    } else {
        ASSERT_EQ(chmod(skripta.c_str(), 0755), 0);
        ASSERT_EQ(chown(prodavnica.Base().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        mesto = prodavnica.Base();
    }
    CetiriNalaza();
    EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG RESTARTUJE APLIKACIJU"), 2);
    EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG Skripta za restart se ne pokrece kao root: " + skripta +
                                           " (drugi korisnik moze da menja " + mesto + ")"),
              2);
    EXPECT_FALSE(Sacekaj([&] { return std::filesystem::exists(prodavnica.Base() + "/restartovan"); },
                         std::chrono::seconds(2)));
}

INSTANTIATE_TEST_SUITE_P(Slucajevi, WatchdogTudjaSkripta,
                         ::testing::Values(TudjaSkripta::WritableByOthers, TudjaSkripta::InAnotherUsersFolder),
                         [](const auto& slucaj) {
                             return slucaj.param == TudjaSkripta::WritableByOthers ? "writable_by_others"
                                                                                   : "in_another_users_folder";
                         });

// The restart script as the build makes it runs the restart program fixed in it, else the
// one on the PATH, and refuses when there is none or when, run as root, another user can
// change the one it would run, itself or a folder or link on its way (a link of that
// user's to a program of root's included: that user would choose what runs). Each finding that tries it says so in the log, and
// nothing runs; a script that runs a program of root's runs as before.
enum class ProgramOmotaca { NobodysFile, InNobodysFolder, NobodysLinkToRoots, OnThePathInNobodysFolder, Nowhere, Roots };

class WatchdogOmotac : public WatchdogTest, public ::testing::WithParamInterface<ProgramOmotaca> {};

TEST_P(WatchdogOmotac, AScriptThatWouldRefuseItsRestartProgramSaysWhyAndIsNotStarted) {
    const ProgramOmotaca slucaj = GetParam();
    if (slucaj != ProgramOmotaca::Nowhere && geteuid() != 0) GTEST_SKIP() << "needs root, as the copy it stands for";
    prodavnica.SetLoopTiming("0", "1");
    // The restart program, of root's or of nobody's: it notes that it ran.
    test_support::TempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    const std::string trag = folder.File("pokrenut");
    std::string program = folder.File("kolvira-restart");
    test_support::WriteFile(program, "#!/bin/sh\n: >" + trag + "\n");
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    std::string mesto = program;  // the place that the user nobody can change
    if (slucaj == ProgramOmotaca::NobodysFile) test_support::GiveToNobody(program);
    if (slucaj == ProgramOmotaca::NobodysLinkToRoots) {
        program = mesto = folder.File("veza");
        std::filesystem::create_symlink(folder.File("kolvira-restart"), program);
        test_support::GiveToNobody(program);
    }
    if (slucaj == ProgramOmotaca::InNobodysFolder || slucaj == ProgramOmotaca::OnThePathInNobodysFolder) {
        program = test_support::NobodysCopy(folder.Path(), program, "kolvira-restart");
        mesto = std::filesystem::path(program).parent_path().string();
    }
    const bool naPutu = slucaj == ProgramOmotaca::OnThePathInNobodysFolder || slucaj == ProgramOmotaca::Nowhere;
    const std::string ugradjen = naPutu ? folder.File("nema/kolvira-restart") : program;
    const std::string skripta = prodavnica.Base() + "/Sinhro.sh";
    NapisiOmotac(SINHRO_SKRIPTA, skripta, ugradjen);
    std::filesystem::permissions(skripta, std::filesystem::perms(0755));
    // The tools the script needs, and the folder of nobody's where the program is looked for there.
    test_support::EnvSetting put("PATH", (slucaj == ProgramOmotaca::OnThePathInNobodysFolder ? mesto + ":" : "") +
                                             std::string("/usr/bin:/bin"));

    CetiriNalaza();

    EXPECT_EQ(prodavnica.Log().CountEnding("WATCHDOG RESTARTUJE APLIKACIJU"), 2);
    const std::vector<std::string> odbijeno = prodavnica.Log().Containing("Skripta za restart se ne pokrece");
    if (slucaj == ProgramOmotaca::Roots) {
        EXPECT_TRUE(Sacekaj([&] { return std::filesystem::exists(trag); }));
        EXPECT_EQ(odbijeno, std::vector<std::string>{});
        return;
    }
    const std::string zasto =
        slucaj == ProgramOmotaca::Nowhere
            ? "WATCHDOG Skripta za restart se ne pokrece: " + skripta + " (kolvira-restart nije ni " + ugradjen +
                  " ni na PATH-u)"
            : "WATCHDOG Skripta za restart se ne pokrece kao root: " + skripta + " pokrece " + program +
                  " (drugi korisnik moze da menja " + mesto + ")";
    EXPECT_EQ(prodavnica.Log().CountEnding(zasto), 2) << ::testing::PrintToString(odbijeno);
    EXPECT_FALSE(std::filesystem::exists(trag)) << "the restart program ran";
}

INSTANTIATE_TEST_SUITE_P(Slucajevi, WatchdogOmotac,
                         ::testing::Values(ProgramOmotaca::NobodysFile, ProgramOmotaca::InNobodysFolder,
                                           ProgramOmotaca::NobodysLinkToRoots,
                                           ProgramOmotaca::OnThePathInNobodysFolder, ProgramOmotaca::Nowhere,
                                           ProgramOmotaca::Roots),
                         [](const auto& slucaj) {
                             switch (slucaj.param) {
                                 case ProgramOmotaca::NobodysFile: return "another_users_file";
                                 case ProgramOmotaca::InNobodysFolder: return "in_another_users_folder";
                                 case ProgramOmotaca::NobodysLinkToRoots: return "another_users_link_to_roots";
                                 case ProgramOmotaca::OnThePathInNobodysFolder:
                                     return "on_the_path_in_another_users_folder";
                                 case ProgramOmotaca::Nowhere: return "neither_built_nor_on_the_path";
                                 case ProgramOmotaca::Roots: return "roots";
                             }
                             return "";
                         });

// A link that ends just after the loop was switched off stores no heartbeat, so the
// chain of a later switch-on is judged from its own beginning.
TEST_F(WatchdogTest, AHeartbeatAfterTheSwitchOffIsNotKeptForTheNextChain) {
    prodavnica.SetLoopTiming("0", "1");
    moduli.Zadrzi();
    Pocni(0, milliseconds(1000));
    Vozi([&] {
        NaGlavnoj([&] {
            forma->FormCreate();
            forma->ZabeleziOtkucaj();
        });
        Pomeri(3 * kSat);
        // The new chain's first link stops in its status refresh, before a heartbeat
        // of its own.
        const int stanja = moduli.Broj("Stanje");
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("Stanje") == stanja + 1; }));
        Pomeri(60000);
        NaGlavnoj([&] { forma->ProveraVreme(); });
        EXPECT_EQ(prodavnica.Log().CountEnding("wd -- sve ok"), 1);
        EXPECT_EQ(forma->WatchdogCount(), 0);
        moduli.Pusti();
    });
}

TEST_F(WatchdogTest, ALinkWaitingOutALongPauseIsHealthy) {
    prodavnica.SetLoopTiming("600", "1");
    Pocni(-1, milliseconds(60000));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("Stanje") == 1 && forma->Snimak().panel2 == "Sinhronizacija"; }));
        std::this_thread::sleep_for(milliseconds(200));
        Pomeri(5 * kSat);
        NaGlavnoj([&] { forma->ProveraVreme(); });
        EXPECT_EQ(forma->WatchdogCount(), 0);
        EXPECT_TRUE(prodavnica.Log().HasEnding("wd -- sve ok"));
    });
}

TEST_F(WatchdogTest, IdleTimerWorksOnlyWhileTheLoopIsOffAndRefreshesTheStatusWhenDue) {
    Pocni(0, std::chrono::minutes(1));
    Vozi([&] {
        NaGlavnoj([&] { forma->ZecTimerTimer(); });
        EXPECT_EQ(moduli.Broj("IzbrojAttachmente"), 1);
        EXPECT_EQ(moduli.Broj("Stanje"), 1);
        Pomeri(5 * 60000);
        NaGlavnoj([&] { forma->ZecTimerTimer(); });
        EXPECT_EQ(moduli.Broj("IzbrojAttachmente"), 2);
        EXPECT_EQ(moduli.Broj("Stanje"), 1) << "exactly five minutes is not yet due";
        Pomeri(1);
        NaGlavnoj([&] { forma->ZecTimerTimer(); });
        EXPECT_EQ(moduli.Broj("Stanje"), 2);

        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return forma->Snimak().panel2 == "Sinhronizacija"; }));
        const int prije = moduli.Broj("IzbrojAttachmente");
        NaGlavnoj([&] { forma->ZecTimerTimer(); });
        EXPECT_EQ(moduli.Broj("IzbrojAttachmente"), prije);
    });
}

}  // namespace
}  // namespace glavna_test
