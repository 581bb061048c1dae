// The program's start of the restart script: as root, in a process of its own that the
// test traces, whatever another user turns on the script's path after the program has
// looked at it, the script that runs is the one looked at; as the shop user, as before;
// and what the script hands on to its restart program.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/process_start.h"
#include "services/skripta_za_restart.h"
#include "support/env_setting.h"
#include "support/glavna/glavna_nit.h"
#include "support/glavna/omotac_restarta.h"
#include "support/glavna/zadrzavanje.h"
#include "support/second_user.h"
#include "support/temp_folder.h"

namespace glavna_test {
namespace {

using test_support::GiveToNobody;

// The base folder's places: root's sticky folder that nobody's group can write (so the
// kernel follows nobody's links there whatever fs.protected_symlinks says), a folder of
// nobody's, nobody's script in a folder of nobody's, and an empty folder.
class Mesta {
public:
    Mesta() {
        std::filesystem::permissions(koren_.Path(), std::filesystem::perms(0755));
        for (const std::string& folder : {Lepljivi(), Tudji(), SaSkriptom(), Prazan()})
            std::filesystem::create_directory(folder);
        const group* nogroup = ::getgrgid(test_support::Nobody().pw_gid);
        if (nogroup == nullptr || ::chown(Lepljivi().c_str(), 0, nogroup->gr_gid) != 0 ||
            ::chmod(Lepljivi().c_str(), 01775) != 0)
            throw std::runtime_error("cannot make " + Lepljivi());
        for (const std::string& folder : {Tudji(), SaSkriptom()}) {
            std::filesystem::permissions(folder, std::filesystem::perms(0755));
            GiveToNobody(folder);
        }
        std::filesystem::permissions(Prazan(), std::filesystem::perms(0755));
    }

    std::string Lepljivi() const { return koren_.File("lepljivi"); }
    std::string Tudji() const { return koren_.File("tudji"); }
    std::string SaSkriptom() const { return koren_.File("sa-skriptom"); }
    std::string Prazan() const { return koren_.File("prazan"); }
    // Where nobody's script would note that it ran: a folder of root's alone.
    std::string Trag() const { return trag_.File("pokrenuta"); }

    // Nobody's script, in folder: it notes the user it ran as.
    void TudjaSkripta(const std::string& folder) const {
        const std::string skripta = folder + "/Sinhro.sh";
        test_support::WriteFile(skripta, "#!/bin/sh\nid -u >" + Trag() + "\n");
        std::filesystem::permissions(skripta, std::filesystem::perms(0755));
        GiveToNobody(skripta);
    }

    // Nobody's link, made or turned to point at cilj.
    static void TudjaVeza(const std::string& veza, const std::string& cilj) {
        const std::string nova = veza + ".nova";
        std::filesystem::create_symlink(cilj, nova);
        GiveToNobody(nova);
        std::filesystem::rename(nova, veza);
    }

private:
    test_support::TempFolder koren_, trag_;
};

struct Izmena {
    const char* ime;
    // Makes the base folder's way as the program first meets it, and gives the base
    // folder and the place on its way that nobody can change.
    std::function<std::pair<std::string, std::string>(const Mesta&)> pripremi;
    // What nobody does once the program has looked at that place.
    std::function<void(const Mesta&)> izmeni;
};

// The base folder reached through a place of nobody's that leads to no script when the
// program looks at it, and to nobody's script just after: the program never starts that
// script, it names the place, and nothing of nobody's runs as root.
TEST(StartSkripte, AScriptAnotherUserTurnsInAfterTheLookNeverRunsAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the program's runs it stands for";
    const Izmena slucajevi[] = {
        {"nobody's link in root's sticky folder, turned from an empty folder to nobody's",
         [](const Mesta& m) {
             m.TudjaSkripta(m.SaSkriptom());
             Mesta::TudjaVeza(m.Lepljivi() + "/veza", m.Prazan());
             return std::pair{m.Lepljivi() + "/veza", m.Lepljivi() + "/veza"};
         },
         [](const Mesta& m) { Mesta::TudjaVeza(m.Lepljivi() + "/veza", m.SaSkriptom()); }},
        {"nobody's link in nobody's folder, turned the same way",
         [](const Mesta& m) {
             m.TudjaSkripta(m.SaSkriptom());
             Mesta::TudjaVeza(m.Tudji() + "/veza", m.Prazan());
             return std::pair{m.Tudji() + "/veza", m.Tudji()};
         },
         [](const Mesta& m) { Mesta::TudjaVeza(m.Tudji() + "/veza", m.SaSkriptom()); }},
        {"nobody's folder, where nobody's script appears",
         [](const Mesta& m) { return std::pair{m.Tudji(), m.Tudji()}; },
         [](const Mesta& m) { m.TudjaSkripta(m.Tudji()); }},
    };
    for (const Izmena& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        const Mesta mesta;
        const auto [bazni, tudjeMesto] = slucaj.pripremi(mesta);
        test_support::TempFolder izlaz;
        platform::ProgramRun start;
        // Stopped before it starts, until the test traces it. Detached, so that no wait
        // of this process for its child can take the stops that the trace waits for.
        const std::string oznaka = "start-skripte-" + std::to_string(::getpid());
        start.program = "/bin/sh";
        start.arguments = {"-c", "kill -STOP $$; exec \"$0\" \"$1\"", POKRENI_SKRIPTU, bazni, oznaka};
        start.environment = {{"KOLVIRA_RESTART_SCRIPT", ""}};
        start.outputFile = izlaz.File("izlaz.txt");
        ASSERT_TRUE(platform::StartDetached(start).Started());

        const pid_t zaustavljen = ZaustavljeniProces(oznaka, std::chrono::seconds(20));
        // Held just after its first look at nobody's place, whichever way it looks.
        const std::string ime = std::filesystem::path(tudjeMesto).filename().string();
        const bool zadrzan =
            zaustavljen > 0 && ZadrziPoslePutanjeSaImenom(zaustavljen, ime, std::chrono::minutes(2));
        if (zadrzan) {
            slucaj.izmeni(mesta);
            Pusti(zaustavljen);
        } else if (zaustavljen > 0) {
            ::kill(zaustavljen, SIGCONT);
        }

        ASSERT_GT(zaustavljen, 0);
        ASSERT_TRUE(zadrzan) << "the program never looked at " << tudjeMesto;
        // Its line, whole, is the last thing it does.
        ASSERT_TRUE(Sacekaj([&] { return test_support::ReadFile(start.outputFile).ends_with("\n"); },
                            std::chrono::minutes(2)));
        EXPECT_EQ(test_support::ReadFile(start.outputFile),
                  "WATCHDOG Skripta za restart se ne pokrece kao root: " + bazni +
                      "/Sinhro.sh (drugi korisnik moze da menja " + tudjeMesto + ")\n");
        EXPECT_FALSE(std::filesystem::exists(mesta.Trag())) << "nobody's script ran as root";
    }
}

// The shop user's own program starts the script by its path, as before: the kernel finds
// it with its own guards. Through a link of a third user in a sticky folder that everyone
// can write, it starts only where fs.protected_symlinks lets the kernel follow such a
// link.
TEST(StartSkripte, TheShopUsersOwnStartFindsTheScriptAsTheKernelDoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the start as the shop user (nobody)";
    const bool stiti = test_support::ReadFile("/proc/sys/fs/protected_symlinks") != "0\n";
    SCOPED_TRACE(stiti ? "the kernel refuses such links" : "the kernel follows such links");
    test_support::TempFolder koren;
    std::filesystem::permissions(koren.Path(), std::filesystem::perms(0755));
    const std::string lepljivi = koren.File("lepljivi");
    const std::string svoj = koren.File("svoj");
    std::filesystem::create_directory(lepljivi);
    std::filesystem::permissions(lepljivi, std::filesystem::perms(01777));
    std::filesystem::create_directory(svoj);
    std::filesystem::permissions(svoj, std::filesystem::perms(0755));
    const std::string trag = svoj + "/pokrenuta";
    test_support::WriteFile(svoj + "/Sinhro.sh", "#!/bin/sh\nid -u >" + trag + ".nov && mv " + trag + ".nov " + trag + "\n");
    std::filesystem::permissions(svoj + "/Sinhro.sh", std::filesystem::perms(0755));
    const std::string program = svoj + "/pokreni-skriptu";
    std::filesystem::copy_file(POKRENI_SKRIPTU, program);
    for (const std::string& svoje : {svoj, svoj + "/Sinhro.sh", program}) GiveToNobody(svoje);
    const std::string bazni = lepljivi + "/veza";
    std::filesystem::create_symlink(svoj, bazni);
    ASSERT_EQ(::lchown(bazni.c_str(), 4242, 4242), 0);
    platform::ProgramRun start;
    start.program = program;
    start.arguments = {bazni};
    start.environment = {{"KOLVIRA_RESTART_SCRIPT", ""}};
    start.outputFile = koren.File("izlaz.txt");

    const platform::RunResult ishod =
        platform::RunAndWait(test_support::AsNobody(start, {svoj + "/Sinhro.sh"}), std::chrono::minutes(2));

    ASSERT_EQ(ishod.exitCode, 0) << test_support::ReadFile(start.outputFile);
    if (stiti) {
        // Refused by the kernel, which follows such a link only on the way, not as the
        // folder to start in.
        EXPECT_EQ(test_support::ReadFile(start.outputFile),
                  "WATCHDOG Skripta za restart se ne pokrece: " + bazni + "/Sinhro.sh (Permission denied)\n");
        EXPECT_FALSE(std::filesystem::exists(trag));
    } else {
        EXPECT_EQ(test_support::ReadFile(start.outputFile), "\n");
        ASSERT_TRUE(Sacekaj([&] { return std::filesystem::exists(trag); }, std::chrono::minutes(1)));
        EXPECT_EQ(test_support::ReadFile(trag), std::to_string(test_support::Nobody().pw_uid) + "\n");
    }
}

// The script hands on to its restart program the folder it lies in, to the letter: one
// whose name ends in a line feed, started by the program (not the folder of a like name
// beside it), and one reached by a path that steps back out of a link ("veza/.."), which
// the kernel takes as it is on the disk, run by hand.
TEST(StartSkripte, TheScriptHandsOnTheFolderItLiesIn) {
    struct Slucaj {
        const char* ime;
        const char* folder;    // where the script lies, below the test's folder
        const char* pokrenut;  // the path it is run by; none: started by the program
    };
    const Slucaj slucajevi[] = {
        {"a name that ends in a line feed", "baza\n", nullptr},
        {"a path out of a link", "x/y", "a/veza/../Sinhro.sh"},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        test_support::TempFolder koren, korenski;
        std::filesystem::create_directories(koren.File(slucaj.folder));
        std::filesystem::create_directories(koren.File("baza"));
        std::filesystem::create_directories(koren.File("x/y/z"));
        std::filesystem::create_directories(koren.File("a"));
        std::filesystem::create_symlink("../x/y/z", koren.File("a/veza"));
        const std::string primljeno = korenski.File("primljeno");
        const std::string program = korenski.File("kolvira-restart");
        test_support::WriteFile(program, "#!/bin/sh\nprintf '%s' \"$1\" >" + primljeno + ".nov && mv " + primljeno +
                                             ".nov " + primljeno + "\n");
        std::filesystem::permissions(program, std::filesystem::perms(0755));
        const std::string bazni = koren.File(slucaj.folder);
        NapisiOmotac(SINHRO_SKRIPTA, bazni + "/Sinhro.sh", program);
        std::filesystem::permissions(bazni + "/Sinhro.sh", std::filesystem::perms(0755));
        const test_support::EnvSetting skripta("KOLVIRA_RESTART_SCRIPT", nullptr);

        if (slucaj.pokrenut == nullptr) {
            ASSERT_EQ(PokreniSkriptuZaRestart(bazni, "WATCHDOG "), "");
        } else {
            platform::ProgramRun rucno;
            rucno.program = koren.File(slucaj.pokrenut);
            ASSERT_EQ(platform::RunAndWait(rucno, std::chrono::minutes(1)).exitCode, 0);
        }

        ASSERT_TRUE(Sacekaj([&] { return std::filesystem::exists(primljeno); }, std::chrono::minutes(1)));
        EXPECT_EQ(test_support::ReadFile(primljeno), std::filesystem::canonical(bazni).string());
    }
}

// Run as root, the program's look at what the script would run finds it where the
// script does: a folder of root's PATH named from the working folder (".", or an empty
// name) is the script's own folder, where the script runs, not the program's working
// folder. Another user's kolvira-restart there is named in the log and nothing starts;
// root's there runs, whatever the working folder holds.
TEST(StartSkripte, ARelativeFolderOfThePathIsTheScriptsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the program's runs it stands for";
    struct Slucaj {
        const char* ime;
        const char* put;
        bool tudjiUBaznom;  // else the working folder holds another user's
    };
    const Slucaj slucajevi[] = {
        {"\".\", another user's in the base folder", ".:/usr/bin:/bin", true},
        {"an empty name, another user's in the base folder", ":/usr/bin:/bin", true},
        {"\".\", another user's in the working folder", ".:/usr/bin:/bin", false},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        test_support::TempFolder bazni, radni, korenski;
        const std::string trag = korenski.File("pokrenut");
        for (const std::string& folder : {bazni.Path(), radni.Path()}) {
            test_support::WriteFile(folder + "/kolvira-restart", "#!/bin/sh\necho \"$0\" >>" + trag + "\n");
            std::filesystem::permissions(folder + "/kolvira-restart", std::filesystem::perms(0755));
        }
        test_support::GiveToNobody((slucaj.tudjiUBaznom ? bazni : radni).File("kolvira-restart"));
        NapisiOmotac(SINHRO_SKRIPTA, bazni.File("Sinhro.sh"), korenski.File("nema"));
        std::filesystem::permissions(bazni.File("Sinhro.sh"), std::filesystem::perms(0755));
        platform::ProgramRun start;
        start.program = POKRENI_SKRIPTU;
        start.arguments = {bazni.Path()};
        start.folder = radni.Path();
        start.environment = {{"KOLVIRA_RESTART_SCRIPT", ""}, {"PATH", slucaj.put}};
        start.outputFile = korenski.File("izlaz.txt");

        ASSERT_EQ(platform::RunAndWait(start, std::chrono::minutes(1)).exitCode, 0);

        const std::string izlaz = test_support::ReadFile(start.outputFile);
        if (slucaj.tudjiUBaznom) {
            const std::string program = bazni.Path() + "/./kolvira-restart";
            EXPECT_EQ(izlaz, "WATCHDOG Skripta za restart se ne pokrece kao root: " + bazni.File("Sinhro.sh") +
                                 " pokrece " + program + " (drugi korisnik moze da menja " +
                                 bazni.File("kolvira-restart") + ")\n");
            EXPECT_FALSE(std::filesystem::exists(trag));
        } else {
            EXPECT_EQ(izlaz, "\n");
            ASSERT_TRUE(Sacekaj([&] { return std::filesystem::exists(trag); }, std::chrono::minutes(1)));
            EXPECT_EQ(test_support::ReadFile(trag), bazni.File("kolvira-restart") + "\n");
        }
    }
}

}  // namespace
}  // namespace glavna_test
