// Sinhro.sh with stand-ins for the program (copies of sleep under the program's name, in
// the script's folder), where the real program is not needed: the order of two runs,
// the waits, whose processes it touches, and what it says in its file beside the logs.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process_list.h"
#include "platform/process_start.h"
#include "support/folder_contents.h"
#include "support/glavna/glavna_nit.h"
#include "support/glavna/omotac_restarta.h"
#include "support/glavna/zadrzavanje.h"
#include "support/glavna/zapis_restarta.h"
#include "support/second_user.h"
#include "support/temp_folder.h"

namespace glavna_test {
namespace {

using Sat = std::chrono::steady_clock;

// The program's folder with the script, a stand-in program under a name of this test
// run's own and the log folder; and a base folder elsewhere with a copy of the script.
class Instalacija {
public:
    Instalacija() : ime_("pkolvira-zamena-" + std::to_string(getpid())) {
        // Others (a stand-in or a script run as another user) must reach it.
        std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0755));
        std::filesystem::copy_file(SINHRO_SKRIPTA, Skripta());
        std::filesystem::copy_file("/bin/sleep", Program());
        std::filesystem::create_directories(LogFolder());
        std::filesystem::create_directories(Bazni());
        std::filesystem::copy_file(SINHRO_SKRIPTA, Bazni() + "/Sinhro.sh");
    }
    ~Instalacija() {
        for (const pid_t pid : Kopije()) kill(pid, SIGKILL);
    }

    std::string Skripta() const { return folder_.File("Sinhro.sh"); }
    std::string Program() const { return folder_.File(ime_); }
    std::string LogFolder() const { return folder_.File("Log"); }
    std::string Bazni() const { return folder_.File("baza"); }

    // A copy of the stand-in; with ignorisiTerm it does not end on SIGTERM, as a copy
    // whose running step the script waits for; with kaoNobody it is another user's.
    // With uBaznom its base folder is the other one: its first argument is "--" alone,
    // which names its working folder.
    pid_t Pokreni(bool ignorisiTerm = false, bool kaoNobody = false, bool uBaznom = false) const {
        platform::ProgramRun kopija;
        kopija.program = "/bin/bash";
        kopija.arguments = {"-c",
                            std::string(ignorisiTerm ? "trap '' TERM; " : "") + "exec \"$@\"" +
                                (uBaznom ? " -- 600" : " 600"),
                            "-", Program()};
        kopija.folder = uBaznom ? Bazni() : folder_.Path();
        if (kaoNobody) kopija = test_support::AsNobody(kopija, {Program()});
        const size_t pre = Kopije().size();
        const platform::StartResult start = platform::StartDetached(kopija);
        if (!start.Started()) return -1;
        Sacekaj([&] { return Kopije().size() > pre; }, std::chrono::seconds(10));
        return start.pid;
    }

    // The running copies of the stand-in (every user's).
    std::vector<pid_t> Kopije() const { return platform::FindProcesses(ime_); }

    // The script of the program's folder, or of the base folder.
    platform::ProgramRun Restart(std::vector<std::pair<std::string, std::string>> okruzenje = {},
                                 bool izBaznog = false) const {
        platform::ProgramRun restart;
        restart.folder = izBaznog ? Bazni() : folder_.Path();
        restart.program = restart.folder + "/Sinhro.sh";
        restart.environment = {{"KOLVIRA_OWN_EXE", ime_},
                               {"KOLVIRA_LOG_FOLDER", LogFolder()},
                               {"KOLVIRA_RESTART_CHECK", "2"},
                               {"KOLVIRA_STATE", folder_.File("stanje")}};
        for (auto& par : okruzenje) restart.environment.push_back(std::move(par));
        restart.outputFile = folder_.File("izlaz.txt");
        return restart;
    }

    // The script run as nobody, the shop user. Its scripts then run a copy of the restart
    // program here, where nobody reaches it: the build's may lie in a checkout that only
    // its owner can enter.
    platform::ProgramRun RestartKaoNobody(std::vector<std::pair<std::string, std::string>> okruzenje = {},
                                          bool izBaznog = false) const {
        const std::string program = folder_.File("kolvira-restart");
        if (!std::filesystem::exists(program)) {
            std::filesystem::copy_file(KOLVIRA_RESTART_PROGRAM, program);
            std::filesystem::permissions(program, std::filesystem::perms(0755));
            for (const std::string& skripta : {Skripta(), Bazni() + "/Sinhro.sh"}) NapisiOmotac(SINHRO_SKRIPTA, skripta, program);
        }
        return test_support::AsNobody(Restart(std::move(okruzenje), izBaznog), {program});
    }

    std::string Zapis() const { return ZapisRestarta(LogFolder()); }
    std::string Izlaz() const { return test_support::ReadFile(folder_.File("izlaz.txt")); }

private:
    test_support::TempFolder folder_;
    std::string ime_;
};

bool Sadrzi(const std::string& tekst, const std::string& deo) { return tekst.find(deo) != std::string::npos; }

// The watchdog and the replication start the script while the running copy still waits
// for its step, or the watchdog's run from the base folder meets a broker's hard restart
// from the program's folder: the second run waits for the first, so one copy runs at the
// end.
struct DvaPokretanja {
    const char* ime;
    bool uBaznom;       // the copy's base folder is the other folder
    bool prviIzBaznog;  // the first run is the base folder's script
    bool drugiIzBaznog;
};

void PrintTo(const DvaPokretanja& slucaj, std::ostream* izlaz) { *izlaz << slucaj.ime; }

class DvaPokretanjaTest : public ::testing::TestWithParam<DvaPokretanja> {};

INSTANTIATE_TEST_SUITE_P(SkriptaZaRestart, DvaPokretanjaTest,
                         ::testing::Values(DvaPokretanja{"one_folder", false, false, false},
                                           DvaPokretanja{"base_and_program_folder", true, true, false}),
                         [](const auto& opis) { return std::string(opis.param.ime); });

TEST_P(DvaPokretanjaTest, TwoRunsAtOnceLeaveExactlyOneCopyRunning) {
    const DvaPokretanja& slucaj = GetParam();
    Instalacija instalacija;
    const pid_t stara = instalacija.Pokreni(true, {}, slucaj.uBaznom);
    ASSERT_EQ(instalacija.Kopije(), std::vector<pid_t>{stara});
    const std::vector<std::pair<std::string, std::string>> okruzenje = {{"KOLVIRA_RESTART_WAIT", "0"}};
    const platform::ProgramRun prviRestart = instalacija.Restart(okruzenje, slucaj.prviIzBaznog);
    const platform::ProgramRun drugiRestart = instalacija.Restart(okruzenje, slucaj.drugiIzBaznog);

    auto prvi = std::async(std::launch::async, [&] { return platform::RunAndWait(prviRestart, std::chrono::seconds(90)); });
    ASSERT_TRUE(Sacekaj([&] { return Sadrzi(instalacija.Zapis() + instalacija.Izlaz(), "ending"); },
                        std::chrono::seconds(10)));
    auto drugi = std::async(std::launch::async, [&] { return platform::RunAndWait(drugiRestart, std::chrono::seconds(90)); });
    const platform::RunResult prviKraj = prvi.get();
    const platform::RunResult drugiKraj = drugi.get();

    EXPECT_EQ(prviKraj.exitCode, 0) << instalacija.Izlaz();
    EXPECT_EQ(drugiKraj.exitCode, 0) << instalacija.Izlaz();
    // A copy just started may not have become the program yet: a while to show a second.
    EXPECT_FALSE(Sacekaj([&] { return instalacija.Kopije().size() > 1; }, std::chrono::seconds(3)))
        << instalacija.Izlaz();
    const std::vector<pid_t> kopije = instalacija.Kopije();
    EXPECT_EQ(kopije.size(), 1U) << instalacija.Izlaz();
    EXPECT_EQ(std::count(kopije.begin(), kopije.end(), stara), 0);
    EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "waits for the restart that runs")) << instalacija.Zapis();
}

// "08" is eight seconds, not an arithmetic error that skips the wait for the step.
TEST(SkriptaZaRestart, AWaitWithALeadingZeroIsReadInBaseTen) {
    Instalacija instalacija;
    const pid_t stara = instalacija.Pokreni(true);
    ASSERT_GT(stara, 0);
    const auto pocetak = Sat::now();
    auto restart = std::async(std::launch::async, [&] {
        return platform::RunAndWait(instalacija.Restart({{"KOLVIRA_RESTART_WAIT", "08"}}), std::chrono::seconds(90));
    });
    ASSERT_TRUE(Sacekaj([&] {
        const auto kopije = instalacija.Kopije();
        return std::any_of(kopije.begin(), kopije.end(), [&](pid_t pid) { return pid != stara; });
    }, std::chrono::seconds(60)));
    const auto doNove = Sat::now() - pocetak;
    EXPECT_EQ(restart.get().exitCode, 0) << instalacija.Izlaz();

    EXPECT_GE(doNove, std::chrono::seconds(8)) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "still running after 8 s")) << instalacija.Zapis();
}

// A program file that cannot run any more (replaced by a broken one while the old copy
// ran): the new copy ends at once, and the script says so and exits 2.
TEST(SkriptaZaRestart, ACopyThatEndsAtStartIsReportedAndExitsTwo) {
    Instalacija instalacija;
    ASSERT_GT(instalacija.Pokreni(), 0);
    std::filesystem::remove(instalacija.Program());
    test_support::WriteFile(instalacija.Program(), "#!/bin/sh\nexit 3\n");
    chmod(instalacija.Program().c_str(), 0755);

    const platform::RunResult kraj = platform::RunAndWait(instalacija.Restart(), std::chrono::seconds(60));

    EXPECT_EQ(kraj.exitCode, 2) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "ended at start (exit 3)")) << instalacija.Zapis();
    EXPECT_TRUE(instalacija.Kopije().empty());
}

// Run by root, the script leaves another user's copy alone and names it; its own user's
// copy is restarted as before. The log folder is the other user's, as in a shop whose
// user runs the program: the script's file there stays that user's.
TEST(SkriptaZaRestart, AnotherUsersCopyIsNotTouched) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a copy as another user";
    struct Slucaj {
        const char* ime;
        bool svoja;
        int izlaz;
    };
    const Slucaj slucajevi[] = {{"only another user's copy", false, 1}, {"both users' copies", true, 0}};
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        const pid_t tudja = instalacija.Pokreni(false, true);
        const pid_t svoja = slucaj.svoja ? instalacija.Pokreni() : -1;
        ASSERT_EQ(instalacija.Kopije().size(), slucaj.svoja ? 2U : 1U);
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown(instalacija.LogFolder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);

        const platform::RunResult kraj = platform::RunAndWait(instalacija.Restart(), std::chrono::seconds(60));

        EXPECT_EQ(kraj.exitCode, slucaj.izlaz) << instalacija.Izlaz();
        EXPECT_EQ(kill(tudja, 0), 0) << "the other user's copy still runs";
        EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "pid " + std::to_string(tudja) + " of user nobody"))
            << instalacija.Zapis();
        const std::vector<pid_t> kopije = instalacija.Kopije();
        EXPECT_EQ(kopije.size(), slucaj.svoja ? 2U : 1U);
        if (slucaj.svoja) {
            EXPECT_EQ(std::count(kopije.begin(), kopije.end(), svoja), 0) << "restarted";
        }
        for (const pid_t pid : kopije) {
            struct stat vlasnik {};
            ASSERT_EQ(stat(("/proc/" + std::to_string(pid)).c_str(), &vlasnik), 0);
            EXPECT_EQ(vlasnik.st_uid == 0, pid != tudja) << "no copy changes its user";
        }
        for (const auto& fajl : std::filesystem::directory_iterator(instalacija.LogFolder())) {
            struct stat vlasnik {};
            ASSERT_EQ(stat(fajl.path().c_str(), &vlasnik), 0);
            EXPECT_EQ(vlasnik.st_uid, nobody->pw_uid) << fajl.path();
        }
    }
}

// The names the script's file can have during a test: today's and, past midnight,
// tomorrow's.
std::vector<std::string> ImenaZapisa() {
    std::vector<std::string> imena;
    for (const std::time_t dan : {std::time(nullptr), std::time(nullptr) + 24 * 3600}) {
        std::tm lokalno{};
        localtime_r(&dan, &lokalno);
        char ime[32];
        std::strftime(ime, sizeof ime, "Sinhro %d-%m-%Y.log", &lokalno);
        imena.emplace_back(ime);
    }
    return imena;
}

using test_support::Nobody;

// Run by root, the script meets under its file's name whatever the user who can write
// the log folder left there: a link to a file of root's, a hard link to it, a FIFO, a
// link to a FIFO; or a link in a folder of root's that everyone can write. Root's file
// is neither written nor handed over, nothing blocks, and the copy is restarted as
// before, its lines on standard error.
TEST(SkriptaZaRestart, ARootRunNeverWritesThroughNorHandsOverWhatTheLogFolderHolds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the script as root on another user's folder";
    enum class Vrsta { Link, TvrdiLink, Fifo, LinkNaFifo };
    struct Slucaj {
        const char* ime;
        Vrsta vrsta;
        bool zajednickiFolder;  // root's folder with mode 1777, as /tmp, instead of nobody's
    };
    const Slucaj slucajevi[] = {
        {"a link to root's file", Vrsta::Link, false},
        {"a hard link to root's file", Vrsta::TvrdiLink, false},
        {"a FIFO", Vrsta::Fifo, false},
        {"a link to a FIFO", Vrsta::LinkNaFifo, false},
        {"a link in root's folder that everyone can write", Vrsta::Link, true},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        // Root's file and FIFO, in a folder of root's alone.
        test_support::TempFolder korenski;
        ASSERT_EQ(chmod(korenski.Path().c_str(), 0700), 0);
        const std::string tajna = korenski.File("tajna");
        const std::string sadrzaj = "root:x:0:0:root:/root:/bin/bash\n";
        test_support::WriteFile(tajna, sadrzaj);
        ASSERT_EQ(chmod(tajna.c_str(), 0600), 0);
        const std::string cev = korenski.File("cev");
        ASSERT_EQ(mkfifo(cev.c_str(), 0600), 0);

        const std::string log = instalacija.LogFolder();
        if (slucaj.zajednickiFolder) {
            ASSERT_EQ(chmod(log.c_str(), 01777), 0);
        } else {
            ASSERT_EQ(chown(log.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        }
        for (const std::string& ime : ImenaZapisa()) {
            const std::string put = log + "/" + ime;
            switch (slucaj.vrsta) {
                case Vrsta::Link: ASSERT_EQ(symlink(tajna.c_str(), put.c_str()), 0); break;
                case Vrsta::TvrdiLink: ASSERT_EQ(link(tajna.c_str(), put.c_str()), 0); break;
                case Vrsta::Fifo: ASSERT_EQ(mkfifo(put.c_str(), 0666), 0); break;
                case Vrsta::LinkNaFifo: ASSERT_EQ(symlink(cev.c_str(), put.c_str()), 0); break;
            }
            // Left there by nobody (a hard link is the file itself, whose owner stays).
            if (slucaj.vrsta != Vrsta::TvrdiLink) {
                ASSERT_EQ(lchown(put.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
            }
        }
        const pid_t stara = instalacija.Pokreni();
        ASSERT_GT(stara, 0);

        const platform::RunResult kraj = platform::RunAndWait(instalacija.Restart(), std::chrono::seconds(30));

        EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited) << "the run ends\n" << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "restarted")) << instalacija.Izlaz();
        const std::vector<pid_t> kopije = instalacija.Kopije();
        EXPECT_EQ(kopije.size(), 1U);
        EXPECT_EQ(std::count(kopije.begin(), kopije.end(), stara), 0);
        for (const std::string& fajl : {tajna, cev}) {
            struct stat stanje {};
            ASSERT_EQ(lstat(fajl.c_str(), &stanje), 0);
            EXPECT_EQ(stanje.st_uid, 0U) << fajl;
            EXPECT_EQ(stanje.st_gid, 0U) << fajl;
            EXPECT_EQ(stanje.st_mode & 07777, 0600U) << fajl;
        }
        EXPECT_EQ(test_support::ReadFile(tajna), sadrzaj);
        for (const std::string& ime : ImenaZapisa()) {
            struct stat stanje {};
            ASSERT_EQ(lstat((log + "/" + ime).c_str(), &stanje), 0) << ime;
            const bool link = slucaj.vrsta == Vrsta::Link || slucaj.vrsta == Vrsta::LinkNaFifo;
            EXPECT_EQ(S_ISLNK(stanje.st_mode), link) << ime;
            EXPECT_EQ(S_ISFIFO(stanje.st_mode), slucaj.vrsta == Vrsta::Fifo) << ime;
        }
    }
}

// A root run in the shop user's log folder makes the day's file that user's, so that the
// user's own run later appends to it.
TEST(SkriptaZaRestart, TheShopUsersOwnRunAppendsToTheFileARootRunMade) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the script as root and as another user";
    Instalacija instalacija;
    ASSERT_EQ(chown(instalacija.LogFolder().c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
    ASSERT_GT(instalacija.Pokreni(), 0);
    ASSERT_EQ(platform::RunAndWait(instalacija.Restart(), std::chrono::seconds(60)).exitCode, 0)
        << instalacija.Izlaz();

    EXPECT_EQ(platform::RunAndWait(instalacija.RestartKaoNobody(), std::chrono::seconds(60)).exitCode, 1)
        << instalacija.Izlaz();

    const std::string zapis = instalacija.Zapis();
    EXPECT_TRUE(Sadrzi(zapis, "restarted")) << zapis;
    EXPECT_TRUE(Sadrzi(zapis, "no running")) << zapis;
    for (const auto& fajl : std::filesystem::directory_iterator(instalacija.LogFolder())) {
        struct stat stanje {};
        ASSERT_EQ(lstat(fajl.path().c_str(), &stanje), 0);
        EXPECT_TRUE(S_ISREG(stanje.st_mode)) << fajl.path();
        EXPECT_EQ(stanje.st_uid, Nobody().pw_uid) << fajl.path();
    }
}

// The copy's program folder is swapped, by whoever can write the folder it lies in, for
// a FIFO or a link to one after the run found the copy and before it locks that folder:
// the lock is the run's own and never opens the folder, so nothing waits on the FIFO;
// the run ends, finds the copy no more in its folder, and leaves it alone. The run is
// held for the swap where it reads the working folder of a second copy of the stand-in,
// one in a folder of its own that it passes over. The script runs from the base folder,
// which lies in the program folder and moves with it.
TEST(SkriptaZaRestart, AProgramFolderSwappedForAFifoIsNotWaitedOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as in the runs it stands for";
    struct Slucaj {
        const char* ime;
        bool link;
    };
    for (const Slucaj slucaj : {Slucaj{"a FIFO", false}, Slucaj{"a link to a FIFO", true}}) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        const std::string program = std::filesystem::path(instalacija.Program()).parent_path().string();
        const pid_t stara = instalacija.Pokreni(false, {}, true);
        ASSERT_GT(stara, 0);
        test_support::TempFolder druga;
        platform::ProgramRun drugaKopija;
        drugaKopija.program = druga.File(std::filesystem::path(instalacija.Program()).filename().string());
        drugaKopija.arguments = {"600"};
        drugaKopija.folder = druga.Path();
        std::filesystem::copy_file(instalacija.Program(), drugaKopija.program);
        const platform::StartResult drugaStart = platform::StartDetached(drugaKopija);
        ASSERT_TRUE(drugaStart.Started());
        ASSERT_TRUE(Sacekaj([&] { return instalacija.Kopije().size() == 2; }, std::chrono::seconds(10)));
        platform::ProgramRun restart = instalacija.Restart({}, true);
        // Stopped before it starts, until the test traces it.
        restart.arguments = {"-c", "kill -STOP $$; exec \"$0\"", restart.program};
        restart.program = "/bin/sh";

        // Traced, the run stops at each of its system calls: a sanitized build beside a full
        // parallel run reaches the read after seconds, not the usual fraction of one.
        auto restartKraj = std::async(std::launch::async, [&] { return platform::RunAndWait(restart, std::chrono::minutes(5)); });
        const pid_t zaustavljen = ZaustavljeniProces(instalacija.Bazni() + "/Sinhro.sh", std::chrono::seconds(10));
        const bool zadrzan = zaustavljen > 0 &&
                             ZadrziPreCitanjaLinka(zaustavljen, "/proc/" + std::to_string(drugaStart.pid) + "/cwd",
                                                   std::chrono::minutes(2));
        if (zadrzan) {
            std::filesystem::rename(program, program + ".staro");
            if (slucaj.link) {
                ASSERT_EQ(mkfifo(druga.File("cev").c_str(), 0600), 0);
                ASSERT_EQ(symlink(druga.File("cev").c_str(), program.c_str()), 0);
            } else {
                ASSERT_EQ(mkfifo(program.c_str(), 0600), 0);
            }
            Pusti(zaustavljen);
        } else if (zaustavljen > 0) {
            kill(zaustavljen, SIGCONT);
        }
        const platform::RunResult kraj = restartKraj.get();

        // The program folder back in its place, for what follows and the clean-up.
        if (zadrzan) {
            std::filesystem::remove(program);
            std::filesystem::rename(program + ".staro", program);
        }
        kill(drugaStart.pid, SIGKILL);
        ASSERT_TRUE(zadrzan) << instalacija.Izlaz();
        EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited) << "the run ends\n" << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 1) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "no running")) << instalacija.Izlaz();
        EXPECT_EQ(kill(stara, 0), 0) << "the copy was not touched";
    }
}

// Run by root, the script writes nothing where another user could have sent it. The shop
// user owns Log, as when the program that runs as that user made it, and makes the log
// folder, or a folder on its way, a link to a folder of root's that only root can write,
// as /etc/logrotate.d, every file of which a root job reads; or root once made a folder
// of its own in the user's folder, which the user can move and swap at will. Nothing is
// made there: the lines go to standard error only, and the run ends as before.
TEST(SkriptaZaRestart, ARootRunWritesNothingInAFolderAnotherUserCouldHaveChosen) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the script as root on another user's folder";
    enum class Put { LogFolderALink, AFolderOnTheWayALink, RootsFolderInTheUsers };
    struct Slucaj {
        const char* ime;
        Put put;
    };
    const Slucaj slucajevi[] = {
        {"the log folder a link", Put::LogFolderALink},
        {"a folder on its way a link", Put::AFolderOnTheWayALink},
        {"a folder of root's in the user's folder", Put::RootsFolderInTheUsers},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        // The folder of root's that only root writes, and a folder of root's in it.
        test_support::TempFolder korenski;
        ASSERT_EQ(chmod(korenski.Path().c_str(), 0755), 0);
        const std::string unutra = korenski.File("Pelorin");
        ASSERT_EQ(mkdir(unutra.c_str(), 0755), 0);

        const std::string log = instalacija.LogFolder();
        ASSERT_EQ(chown(log.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        std::string logFolder = log + "/Pelorin";
        switch (slucaj.put) {
            case Put::LogFolderALink: ASSERT_EQ(symlink(korenski.Path().c_str(), logFolder.c_str()), 0); break;
            case Put::AFolderOnTheWayALink:
                ASSERT_EQ(symlink(korenski.Path().c_str(), (log + "/Prolaz").c_str()), 0);
                logFolder = log + "/Prolaz/Pelorin";
                break;
            case Put::RootsFolderInTheUsers: ASSERT_EQ(mkdir(logFolder.c_str(), 0755), 0); break;
        }
        if (slucaj.put != Put::RootsFolderInTheUsers) {
            const std::string link = slucaj.put == Put::LogFolderALink ? logFolder : log + "/Prolaz";
            ASSERT_EQ(lchown(link.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        }
        platform::ProgramRun restart = instalacija.Restart();
        for (auto& [ime, vrednost] : restart.environment) {
            if (ime == "KOLVIRA_LOG_FOLDER") vrednost = logFolder;
        }

        const platform::RunResult kraj = platform::RunAndWait(restart, std::chrono::seconds(30));

        EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited) << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 1) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "no running")) << instalacija.Izlaz();
        for (const std::string& folder : {korenski.Path(), unutra, log + "/Pelorin"}) {
            if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder))) continue;
            for (const auto& fajl : std::filesystem::directory_iterator(folder)) {
                EXPECT_TRUE(fajl.is_directory()) << "made by the run: " << fajl.path();
            }
        }
    }
}

// Run by root, the script writes the shop user's file as that user, and no process of
// that user's ever holds anything of the run's: not its environment (a technician's
// secret in it), not a descriptor the run was started with, not root's output, no
// terminal of root's (into which a traced process could push a command); nor can the
// user hold the run up. The tools that could run as the user are on the PATH that the
// restart program gets (the script takes its own from the system's folders) as stand-ins
// that note what they hold when they run as another user, stop themselves when asked
// to, and then do their work; and every process of the user is looked into while the
// run lasts.
TEST(SkriptaZaRestart, NoProcessOfTheShopUserHoldsAnythingOfARootRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the script as root on another user's folder";
    struct Slucaj {
        const char* ime;
        bool terminal;  // run under a terminal of its own, as a technician's sudo
        bool stani;     // a process of the user's stops, and the user never lets it go on
    };
    const Slucaj slucajevi[] = {
        {"output to a file", false, false},
        {"under a terminal", true, false},
        {"a process stopped by the user", false, true},
    };
    const std::string tajna = "tajna-" + std::to_string(getpid()) + "-korena";
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        ASSERT_EQ(chown(instalacija.LogFolder().c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        test_support::TempFolder korenski;
        ASSERT_EQ(chmod(korenski.Path().c_str(), 0700), 0);
        const std::string korenskiFajl = korenski.File("nasledjen");
        test_support::WriteFile(korenskiFajl, "root's\n");
        test_support::TempFolder alati;
        ASSERT_EQ(chmod(alati.Path().c_str(), 0755), 0);
        const std::string drzi = alati.File("drzi.txt");
        test_support::WriteFile(drzi, "");
        ASSERT_EQ(chmod(drzi.c_str(), 0666), 0);
        for (const char* alat : {"dd", "setpriv", "su", "runuser", "timeout", "setsid"}) {
            const std::string put = alati.File(alat);
            test_support::WriteFile(put,
                                    "#!/bin/bash\n"
                                    "if [ \"$(id -u)\" != 0 ]; then {\n"
                                    "  echo \"pid $$\"\n"
                                    "  read -r -a polja </proc/$$/stat\n"
                                    "  echo \"tty ${polja[6]}\"\n"
                                    "  for fd in /proc/$$/fd/*; do echo \"fd ${fd##*/} $(readlink \"$fd\")\"; done\n"
                                    "  tr '\\0' '\\n' </proc/$$/environ | sed 's/^/env /'\n"
                                    "} >>\"$KOLVIRA_TEST_DRZI\"; [ -n \"${KOLVIRA_TEST_STANI:-}\" ] && kill -STOP $$; fi\n"
                                    "exec \"$(PATH=/usr/bin:/bin command -v " + std::string(alat) + ")\" \"$@\"\n");
            ASSERT_EQ(chmod(put.c_str(), 0755), 0);
        }
        const char* put = getenv("PATH");
        std::vector<std::pair<std::string, std::string>> okruzenje = {
            {"KOLVIRA_TEST_DRZI", drzi},
            {"KOLVIRA_TEST_TAJNA", tajna},
            {"PATH", alati.Path() + ":" + (put != nullptr ? put : "/usr/bin:/bin")}};
        if (slucaj.stani) okruzenje.emplace_back("KOLVIRA_TEST_STANI", "1");
        platform::ProgramRun restart = instalacija.Restart(okruzenje);
        // Started with a descriptor of root's open, as a caller may leave one.
        restart.arguments = {"-c", "exec 7<\"$1\" && exec \"$2\"", "-", korenskiFajl, restart.program};
        restart.program = "/bin/bash";
        if (slucaj.terminal) {
            restart.arguments = {"-qec", "/bin/bash -c 'exec 7<\"$1\" && exec \"$2\"' - " + korenskiFajl + " " +
                                             restart.arguments.back(),
                                 "/dev/null"};
            restart.program = "script";
        }

        // Every process of the user's, looked into while the run lasts.
        std::atomic<bool> gotovo{false};
        auto nadzor = std::async(std::launch::async, [&] {
            std::set<std::string> nadjeno;
            while (!gotovo) {
                for (const auto& proces : platform::ListProcesses()) {
                    const std::string folder = "/proc/" + std::to_string(proces.pid);
                    struct stat vlasnik {};
                    if (stat(folder.c_str(), &vlasnik) != 0 || vlasnik.st_uid != Nobody().pw_uid) continue;
                    if (Sadrzi(test_support::ReadFile(folder + "/environ"), tajna))
                        nadjeno.insert("the secret in pid " + std::to_string(proces.pid));
                    std::error_code greska;
                    for (const auto& fd : std::filesystem::directory_iterator(folder + "/fd", greska)) {
                        std::error_code bez;
                        if (std::filesystem::read_symlink(fd.path(), bez) == korenskiFajl)
                            nadjeno.insert("root's descriptor in pid " + std::to_string(proces.pid));
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return nadjeno;
        });
        const platform::RunResult kraj = platform::RunAndWait(restart, std::chrono::seconds(45));
        gotovo = true;
        const std::set<std::string> nadjeno = nadzor.get();

        const std::string zabelezeno = test_support::ReadFile(drzi);
        std::istringstream redovi(zabelezeno);
        const std::string folder = std::filesystem::path(instalacija.Skripta()).parent_path().string();
        std::string red;
        for (std::string vrsta, ime, meta; std::getline(redovi, red);) {
            std::istringstream(red) >> vrsta >> ime >> meta;
            if (vrsta == "pid") kill(std::stoi(ime), SIGKILL);
            if (vrsta == "tty") {
                EXPECT_EQ(ime, "0") << "no terminal: " << zabelezeno;
            }
            if (vrsta == "fd") {
                EXPECT_NE(meta, folder) << "no folder lock: " << zabelezeno;
                EXPECT_NE(meta, folder + "/izlaz.txt") << "not root's output: " << zabelezeno;
                EXPECT_NE(meta, korenskiFajl) << "no descriptor of the run: " << zabelezeno;
            }
        }
        EXPECT_FALSE(Sadrzi(zabelezeno, tajna)) << "no secret of the run: " << zabelezeno;
        EXPECT_EQ(nadjeno, std::set<std::string>{});
        EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited) << "the run ends\n" << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 1) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "no running")) << instalacija.Izlaz();
        if (!slucaj.stani) {
            EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "no running")) << instalacija.Zapis();
        }
    }
}

// The stand-in's pid is reused while the run reads what the pid's process is: the
// stand-in ends and an unrelated process of the same user gets its pid before the run
// has read the working folder. In a pid namespace of the test's own, where the next pid
// can be chosen; the run is held where it reads that working folder until the pid has
// been given again. The unrelated process is never taken for the copy nor signalled.
TEST(SkriptaZaRestart, APidReusedDuringTheSearchIsNotTakenForTheCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, for a pid namespace";
    Instalacija instalacija;
    const std::string folder = std::filesystem::path(instalacija.Skripta()).parent_path().string();
    const std::string oznaka = "zadrzan-restart-" + std::to_string(getpid());
    // Pid 1 of the namespace: the stand-in, the script (stopped until the test holds
    // it), the stand-in's end and an unrelated sleep under its pid, then the script's
    // exit code and whether that sleep still runs.
    const std::string vodja = R"sh(
        cd "$KOLVIRA_TEST_FOLDER" || exit 90
        ./"$KOLVIRA_OWN_EXE" 600 & zamena=$!
        echo $zamena >pid
        (sh -c 'kill -STOP $$; exec ./Sinhro.sh' "$KOLVIRA_TEST_OZNAKA"; echo $? >izlaz-skripte) &
        for _ in $(seq 600); do [ -e ceka ] && break; sleep 0.05; done
        [ -e ceka ] || exit 91
        kill -9 $zamena; wait $zamena
        echo $((zamena - 1)) >/proc/sys/kernel/ns_last_pid || exit 92
        cd /
        sleep 600 & druga=$!
        [ "$druga" = "$zamena" ] || exit 93
        : >"$KOLVIRA_TEST_FOLDER/dalje"
        for _ in $(seq 600); do [ -s "$KOLVIRA_TEST_FOLDER/izlaz-skripte" ] && break; sleep 0.05; done
        sleep 0.5
        echo "skripta $(cat "$KOLVIRA_TEST_FOLDER/izlaz-skripte")"
        kill -0 $druga && echo "druga radi"
        exit 0)sh";
    platform::ProgramRun prostor = instalacija.Restart({{"KOLVIRA_TEST_FOLDER", folder}, {"KOLVIRA_TEST_OZNAKA", oznaka}});
    prostor.program = "unshare";
    prostor.arguments = {"--pid", "--fork", "--mount-proc", "/bin/bash", "-c", vodja};

    auto prostorKraj = std::async(std::launch::async, [&] { return platform::RunAndWait(prostor, std::chrono::seconds(90)); });
    const pid_t restart = ZaustavljeniProces(oznaka, std::chrono::seconds(20));
    bool zadrzan = false;
    if (restart > 0) {
        const std::string pid = test_support::ReadFile(folder + "/pid");
        zadrzan = ZadrziPreCitanjaLinka(restart, "/proc/" + pid.substr(0, pid.find('\n')) + "/cwd",
                                        std::chrono::seconds(20));
        if (zadrzan) {
            test_support::WriteFile(folder + "/ceka", "");
            Sacekaj([&] { return std::filesystem::exists(folder + "/dalje"); }, std::chrono::seconds(30));
            Pusti(restart);
        }
    }
    const platform::RunResult kraj = prostorKraj.get();

    if (Sadrzi(instalacija.Izlaz(), "unshare:")) GTEST_SKIP() << "no pid namespace here: " << instalacija.Izlaz();
    ASSERT_GT(restart, 0) << instalacija.Izlaz();
    ASSERT_TRUE(zadrzan) << instalacija.Izlaz();
    ASSERT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "skripta 1\n")) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "druga radi")) << instalacija.Izlaz();
}

// The run as the shop user (nobody), whose home cannot be written.
platform::ProgramRun KaoNobody(const Instalacija& instalacija, const std::string& privremeni) {
    return instalacija.RestartKaoNobody({{"KOLVIRA_STATE", ""}, {"HOME", "/nonexistent"}, {"KOLVIRA_TEMP", privremeni}});
}

// Another local user holds a lock on the shop's folder, as anyone who can read a folder
// can: a root run for root's copy, and the shop user's run for the shop user's copy,
// each restart the copy all the same.
TEST(SkriptaZaRestart, AnotherUsersLockOnTheFolderHoldsUpNoRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as two users";
    struct Slucaj {
        const char* ime;
        bool kaoNobody;  // the shop user's run and copy; root holds the lock
    };
    for (const Slucaj slucaj : {Slucaj{"a root run, nobody holds the lock", false},
                                Slucaj{"the shop user's run, root holds the lock", true}}) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        test_support::TempFolder privremeni;
        ASSERT_EQ(chmod(privremeni.Path().c_str(), 01777), 0);
        if (slucaj.kaoNobody) {
            ASSERT_EQ(chown(instalacija.LogFolder().c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        }
        const pid_t stara = instalacija.Pokreni(false, slucaj.kaoNobody);
        ASSERT_GT(stara, 0);
        const std::string folder = std::filesystem::path(instalacija.Skripta()).parent_path().string();
        platform::ProgramRun drzac;
        drzac.program = "flock";
        drzac.arguments = {folder, "sleep", "600"};
        if (!slucaj.kaoNobody) drzac = test_support::AsNobody(drzac, {folder});
        const platform::StartResult drzi = platform::StartDetached(drzac);
        ASSERT_TRUE(drzi.Started());
        platform::ProgramRun proba;
        proba.program = "flock";
        proba.arguments = {"-n", "-E", "9", folder, "true"};
        ASSERT_TRUE(Sacekaj([&] { return platform::RunAndWait(proba, std::chrono::seconds(5)).exitCode == 9; }));
        const platform::ProgramRun restart =
            slucaj.kaoNobody ? KaoNobody(instalacija, privremeni.Path()) : instalacija.Restart();

        const platform::RunResult kraj = platform::RunAndWait(restart, std::chrono::seconds(40));

        kill(-drzi.pid, SIGKILL);
        EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited) << "the run ends\n" << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
        const std::vector<pid_t> kopije = instalacija.Kopije();
        EXPECT_EQ(kopije.size(), 1U) << instalacija.Izlaz();
        EXPECT_EQ(std::count(kopije.begin(), kopije.end(), stara), 0) << "restarted";
    }
}

// The state folder lies on a disk that is read only (as one the system remounted so
// after an error), with or without the lock file of an earlier run there, and with the
// temporary folder's name for the lock taken first by another user: the run takes its
// lock elsewhere and restarts the copy. In a mount namespace of the run's own.
TEST(SkriptaZaRestart, AStateFolderOnAReadOnlyDiskHoldsUpNoRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    enum class Slucaj { EarlierLockFile, NoLockFile, TemporaryNameTaken };
    for (const Slucaj slucaj : {Slucaj::EarlierLockFile, Slucaj::NoLockFile, Slucaj::TemporaryNameTaken}) {
        const bool ranije = slucaj == Slucaj::EarlierLockFile;
        SCOPED_TRACE(ranije                              ? "with an earlier run's lock file"
                     : slucaj == Slucaj::NoLockFile ? "without a lock file"
                                                         : "the temporary folder's name taken by another user");
        Instalacija instalacija;
        test_support::TempFolder privremeni, izvrsni;
        std::vector<std::pair<std::string, std::string>> okruzenje{{"KOLVIRA_TEMP", privremeni.Path()}};
        if (slucaj == Slucaj::TemporaryNameTaken) {
            const std::string zauzeto = privremeni.File("KolviraLocks-0");
            std::filesystem::create_directory(zauzeto);
            ASSERT_EQ(::chown(zauzeto.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
            okruzenje.emplace_back("XDG_RUNTIME_DIR", izvrsni.Path());
        }
        platform::ProgramRun restart = instalacija.Restart(okruzenje);
        const std::string stanje = std::find_if(restart.environment.begin(), restart.environment.end(), [](const auto& par) {
                                       return par.first == "KOLVIRA_STATE";
                                   })->second;
        if (ranije) {
            ASSERT_GT(instalacija.Pokreni(), 0);
            ASSERT_EQ(platform::RunAndWait(restart, std::chrono::seconds(30)).exitCode, 0) << instalacija.Izlaz();
            ASSERT_FALSE(std::filesystem::is_empty(stanje + "/locks"));
        } else {
            std::filesystem::create_directories(stanje);
            ASSERT_GT(instalacija.Pokreni(), 0);
        }
        const std::vector<pid_t> pre = instalacija.Kopije();
        ASSERT_EQ(pre.size(), 1U);
        restart.arguments = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                             "mount --bind -o ro \"$KOLVIRA_STATE\" \"$KOLVIRA_STATE\" && exec \"$0\"", restart.program};
        restart.program = "unshare";

        const platform::RunResult kraj = platform::RunAndWait(restart, std::chrono::seconds(30));

        if (Sadrzi(instalacija.Izlaz(), "unshare:") || Sadrzi(instalacija.Izlaz(), "mount:"))
            GTEST_SKIP() << "no mount namespace here: " << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
        const std::vector<pid_t> kopije = instalacija.Kopije();
        EXPECT_EQ(kopije.size(), 1U) << instalacija.Izlaz();
        EXPECT_NE(kopije, pre) << "restarted";
    }
}

// A setting of the run's, replacing the one the installation gave.
void Postavi(platform::ProgramRun& run, const std::string& ime, const std::string& vrednost) {
    std::erase_if(run.environment, [&](const auto& par) { return par.first == ime; });
    run.environment.emplace_back(ime, vrednost);
}

// A root run with the shop user's environment kept (sudo -E, su -m): that user's HOME,
// XDG_STATE_HOME or KOLVIRA_STATE, and run-time folder. The run restarts root's copy and
// makes nothing in the user's places, so the user's own run then keeps its lock in its
// own state folder, also in a home that had none. Root's home of the user database is a
// folder of the run's own (a mount namespace), so that the test leaves nothing there.
TEST(SkriptaZaRestart, ARootRunWithTheShopUsersEnvironmentMakesNothingInItsPlaces) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as two users";
    struct Slucaj {
        const char* ime;
        const char* napravljen;    // the user's state folder, made by the user beforehand
        const char* xdgStateHome;  // these three below the user's home
        const char* kolviraState;
        const char* brave;  // where the user's own run keeps its lock
    };
    const Slucaj slucajevi[] = {
        {"HOME, a fresh home", nullptr, nullptr, nullptr, ".local/state/kolvira/locks"},
        {"HOME with the user's state folder", ".local/state/kolvira", nullptr, nullptr, ".local/state/kolvira/locks"},
        {"XDG_STATE_HOME of the user", nullptr, "stanje-xdg", nullptr, "stanje-xdg/kolvira/locks"},
        {"KOLVIRA_STATE of the user", "stanje", nullptr, "stanje", "stanje/locks"},
    };
    const passwd* koren = getpwuid(0);
    ASSERT_NE(koren, nullptr);
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        test_support::TempFolder dom, izvrsni, privremeni;
        ASSERT_EQ(chmod(dom.Path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(privremeni.Path().c_str(), 01777), 0);
        ASSERT_EQ(chown(dom.Path().c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        ASSERT_EQ(chown(izvrsni.Path().c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        if (slucaj.napravljen != nullptr) {
            std::filesystem::create_directories(dom.File(slucaj.napravljen));
            for (std::filesystem::path deo = slucaj.napravljen; !deo.empty(); deo = deo.parent_path())
                ASSERT_EQ(chown(dom.File(deo.string()).c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
        }
        const auto okruzenje = [&](platform::ProgramRun& run) {
            Postavi(run, "HOME", dom.Path());
            Postavi(run, "XDG_STATE_HOME", slucaj.xdgStateHome != nullptr ? dom.File(slucaj.xdgStateHome) : "");
            Postavi(run, "KOLVIRA_STATE", slucaj.kolviraState != nullptr ? dom.File(slucaj.kolviraState) : "");
            Postavi(run, "XDG_RUNTIME_DIR", izvrsni.Path());
            Postavi(run, "KOLVIRA_TEMP", privremeni.Path());
        };
        const std::vector<std::string> domPre = test_support::FolderContents(dom.Path());
        const std::vector<std::string> izvrsniPre = test_support::FolderContents(izvrsni.Path());
        const pid_t stara = instalacija.Pokreni();
        ASSERT_GT(stara, 0);
        platform::ProgramRun restart = instalacija.Restart({{"KOLVIRA_TEST_KOREN", koren->pw_dir}});
        okruzenje(restart);
        restart.arguments = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                             "mount -t tmpfs -o mode=0700 kolvira \"$KOLVIRA_TEST_KOREN\" && exec \"$0\"",
                             restart.program};
        restart.program = "unshare";

        const platform::RunResult kraj = platform::RunAndWait(restart, std::chrono::seconds(60));

        if (Sadrzi(instalacija.Izlaz(), "unshare:") || Sadrzi(instalacija.Izlaz(), "mount:"))
            GTEST_SKIP() << "no mount namespace here: " << instalacija.Izlaz();
        EXPECT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
        const std::vector<pid_t> kopije = instalacija.Kopije();
        EXPECT_EQ(kopije.size(), 1U) << instalacija.Izlaz();
        EXPECT_EQ(std::count(kopije.begin(), kopije.end(), stara), 0) << "restarted";
        EXPECT_EQ(test_support::FolderContents(dom.Path()), domPre) << "nothing made in the user's home";
        EXPECT_EQ(test_support::FolderContents(izvrsni.Path()), izvrsniPre) << "nothing made in its run-time folder";

        // The user's own run for the user's own copy.
        const pid_t svoja = instalacija.Pokreni(false, true);
        ASSERT_GT(svoja, 0);
        platform::ProgramRun kaoNobody = instalacija.RestartKaoNobody();
        okruzenje(kaoNobody);

        EXPECT_EQ(platform::RunAndWait(kaoNobody, std::chrono::seconds(60)).exitCode, 0) << instalacija.Izlaz();
        struct stat brava {};
        ASSERT_EQ(lstat(dom.File(slucaj.brave).c_str(), &brava), 0) << instalacija.Izlaz();
        EXPECT_EQ(brava.st_uid, Nobody().pw_uid);
        EXPECT_FALSE(std::filesystem::is_empty(dom.File(slucaj.brave)));
    }
}

// The new copy ends at start and another process gets its pid while the run watches it:
// the run does not take that process for the new copy, and exits 2. In a pid namespace
// of the test's own, where the next pid can be chosen.
TEST(SkriptaZaRestart, ANewCopyWhosePidIsTakenDidNotStayUp) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, for a pid namespace";
    Instalacija instalacija;
    const std::string folder = std::filesystem::path(instalacija.Skripta()).parent_path().string();
    // Pid 1 of the namespace: the stand-in, then the program file replaced by one that
    // notes its pid and ends when told. It is told while the run waits between two looks
    // at it (a look-out that sleeps shows as a "sleep 0.2": told as one begins; a run that
    // waits otherwise is told after about 2 s, well within the watch, so that the run
    // still holds it), and its pid is given to a sleep as soon as it has ended. Then the
    // script's exit code and whether the pid was given again.
    const std::string vodja = R"sh(
        cd "$KOLVIRA_TEST_FOLDER" || exit 90
        ./"$KOLVIRA_OWN_EXE" 600 &
        for _ in $(seq 100); do
          case $(readlink /proc/$!/exe) in */"$KOLVIRA_OWN_EXE") break ;; esac
          sleep 0.05
        done
        cp "$KOLVIRA_OWN_EXE" staro && rm "$KOLVIRA_OWN_EXE" || exit 91
        mkfifo kraj || exit 91
        printf '#!/bin/sh\necho $$ >"$KOLVIRA_TEST_FOLDER/nova"\nread _ <"$KOLVIRA_TEST_FOLDER/kraj"\nexit 3\n' \
          >"$KOLVIRA_OWN_EXE"
        chmod 755 "$KOLVIRA_OWN_EXE"
        (./Sinhro.sh; echo $? >izlaz-skripte) &
        for _ in $(seq 600); do [ -s nova ] && break; sleep 0.05; done
        nova=$(cat nova) || exit 92
        # A pause that has just begun, so that most of it is left.
        end=$((SECONDS + 2)) first=$(pgrep -fx 'sleep 0.2')
        until now=$(pgrep -fx 'sleep 0.2') && [ "$now" != "$first" ] || [ $SECONDS -ge $end ]; do :; done
        echo >kraj
        # Ended: gone, or a zombie that its parent holds. Looked at with builtins only, so
        # that the pid is given again well within the run's pause.
        for _ in $(seq 200000); do
          stanje=""
          { read -r stat </proc/$nova/stat; } 2>/dev/null && { stanje=${stat##*) }; stanje=${stanje%% *}; }
          [ -z "$stanje" ] || [ "$stanje" = Z ] && break
        done
        echo $((nova - 1)) >/proc/sys/kernel/ns_last_pid || exit 93
        sleep 600 & druga=$!
        [ "$druga" = "$nova" ] && echo "pid dat ponovo"
        for _ in $(seq 600); do [ -s izlaz-skripte ] && break; sleep 0.05; done
        echo "skripta $(cat izlaz-skripte)"
        kill $druga
        exit 0)sh";
    platform::ProgramRun prostor =
        instalacija.Restart({{"KOLVIRA_TEST_FOLDER", folder}, {"KOLVIRA_RESTART_CHECK", "30"}});
    prostor.program = "unshare";
    prostor.arguments = {"--pid", "--fork", "--mount-proc", "/bin/bash", "-c", vodja};

    const platform::RunResult kraj = platform::RunAndWait(prostor, std::chrono::seconds(90));

    if (Sadrzi(instalacija.Izlaz(), "unshare:")) GTEST_SKIP() << "no pid namespace here: " << instalacija.Izlaz();
    ASSERT_EQ(kraj.exitCode, 0) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "skripta 2\n")) << instalacija.Izlaz();
    EXPECT_TRUE(Sadrzi(instalacija.Zapis(), "ended at start (exit 3)")) << instalacija.Zapis();
}

// Run by root, the script does not start a program file that another user can change,
// itself or through a folder on its way: it says so and the running copy stays. The
// temporary folder on the way is root's with the sticky bit, and passes.
TEST(SkriptaZaRestart, ARootRunStartsNoProgramAnotherUserCanChange) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as the runs it stands for";
    enum class Izmena { FileOfAnotherUser, FileWritableByOthers, FolderWritableByOthers, FolderOfAnotherUser };
    struct Slucaj {
        const char* ime;
        Izmena izmena;
    };
    const Slucaj slucajevi[] = {
        {"the program file another user's", Izmena::FileOfAnotherUser},
        {"the program file writable by others", Izmena::FileWritableByOthers},
        {"its folder writable by others", Izmena::FolderWritableByOthers},
        {"its folder another user's", Izmena::FolderOfAnotherUser},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        const pid_t stara = instalacija.Pokreni();
        ASSERT_GT(stara, 0);
        const std::string program = instalacija.Program();
        const std::string folder = std::filesystem::path(program).parent_path().string();
        std::string mesto = program;
        switch (slucaj.izmena) {
            case Izmena::FileOfAnotherUser: ASSERT_EQ(chown(program.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0); break;
            case Izmena::FileWritableByOthers: ASSERT_EQ(chmod(program.c_str(), 0757), 0); break;
            case Izmena::FolderWritableByOthers:
                ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
                mesto = folder;
                break;
            case Izmena::FolderOfAnotherUser:
                ASSERT_EQ(chown(folder.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
                mesto = folder;
                break;
        }

        const platform::RunResult kraj = platform::RunAndWait(instalacija.Restart(), std::chrono::seconds(30));

        EXPECT_EQ(kraj.exitCode, 2) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "another user can change " + mesto)) << instalacija.Izlaz();
        EXPECT_EQ(instalacija.Kopije(), std::vector<pid_t>{stara}) << "the running copy stays";
    }
}

// Run by root, the script does not run a restart program that another user can change,
// itself or through a folder or link on its way: the one fixed in it when it was built
// (as when the shop user built it in the user's own folder, or left a link of that
// user's there to a program of root's) or the one found on root's PATH, also when that
// folder's name ends in a line feed and a folder of root's bears the name without it. It
// says so and exits 2; the program never runs and the running copy stays.
TEST(SkriptaZaRestart, ARootRunRunsNoRestartProgramAnotherUserCanChange) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as the runs it stands for";
    enum class Gde {
        BuiltInAnotherUsersFolder,
        BuiltInAFolderOthersCanWrite,
        BuiltInAnotherUsersLinkToRootsProgram,
        OnThePathInAFolderOthersCanWrite,
        OnThePathInAnotherUsersFolderEndingInALineFeed
    };
    struct Slucaj {
        const char* ime;
        Gde gde;
    };
    const Slucaj slucajevi[] = {
        {"the built-in one in another user's folder", Gde::BuiltInAnotherUsersFolder},
        {"the built-in one in a folder others can write", Gde::BuiltInAFolderOthersCanWrite},
        {"the built-in one another user's link to a program of root's", Gde::BuiltInAnotherUsersLinkToRootsProgram},
        {"the one on the PATH in a folder others can write", Gde::OnThePathInAFolderOthersCanWrite},
        {"the one on the PATH in another user's folder whose name ends in a line feed",
         Gde::OnThePathInAnotherUsersFolderEndingInALineFeed},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        Instalacija instalacija;
        const pid_t stara = instalacija.Pokreni();
        ASSERT_GT(stara, 0);
        // The restart program, of root's or as another user could have left it: it notes
        // that it ran. tudji is the place that the other user can change.
        test_support::TempFolder korenski;
        const std::string trag = korenski.File("pokrenut");
        test_support::TempFolder drugi;
        std::string tudji = drugi.Path();
        if (slucaj.gde == Gde::OnThePathInAnotherUsersFolderEndingInALineFeed) {
            ASSERT_EQ(chmod(drugi.Path().c_str(), 0755), 0);
            ASSERT_EQ(mkdir(drugi.File("bin").c_str(), 0755), 0);
            tudji = drugi.File("bin\n");
            ASSERT_EQ(mkdir(tudji.c_str(), 0755), 0);
        }
        std::string program = tudji + "/kolvira-restart";
        const bool veza = slucaj.gde == Gde::BuiltInAnotherUsersLinkToRootsProgram;
        const std::string fajl = veza ? korenski.File("kolvira-restart") : program;
        test_support::WriteFile(fajl, "#!/bin/sh\n: >" + trag + "\n");
        ASSERT_EQ(chmod(fajl.c_str(), 0755), 0);
        switch (slucaj.gde) {
            case Gde::BuiltInAnotherUsersFolder:
            case Gde::OnThePathInAnotherUsersFolderEndingInALineFeed:
                ASSERT_EQ(chown(tudji.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0);
                break;
            case Gde::BuiltInAnotherUsersLinkToRootsProgram:
                tudji = program;
                ASSERT_EQ(symlink(fajl.c_str(), program.c_str()), 0);
                test_support::GiveToNobody(program);
                break;
            case Gde::BuiltInAFolderOthersCanWrite:
            case Gde::OnThePathInAFolderOthersCanWrite:
                ASSERT_EQ(chmod(tudji.c_str(), 0777), 0);
                break;
        }
        const bool naPutu = slucaj.gde == Gde::OnThePathInAFolderOthersCanWrite ||
                            slucaj.gde == Gde::OnThePathInAnotherUsersFolderEndingInALineFeed;
        NapisiOmotac(SINHRO_SKRIPTA, instalacija.Skripta(), naPutu ? korenski.File("nema/kolvira-restart") : program);
        std::vector<std::pair<std::string, std::string>> okruzenje;
        if (naPutu) {
            const char* put = getenv("PATH");
            okruzenje.emplace_back("PATH", tudji + ":" + (put != nullptr ? put : "/usr/bin:/bin"));
        }

        const platform::RunResult ishod = platform::RunAndWait(instalacija.Restart(okruzenje), std::chrono::seconds(30));

        EXPECT_EQ(ishod.exitCode, 2) << instalacija.Izlaz();
        EXPECT_TRUE(Sadrzi(instalacija.Izlaz(), "another user can change " + tudji + "\n")) << instalacija.Izlaz();
        EXPECT_FALSE(std::filesystem::exists(trag)) << "the program ran as root";
        EXPECT_EQ(instalacija.Kopije(), std::vector<pid_t>{stara}) << "the running copy stays";
    }
}

// Run by root with a PATH whose first folder others can write, the script runs none of
// the tools it uses from there (they are the system's own) and restarts the copy.
TEST(SkriptaZaRestart, ARootRunTakesNoToolFromAFolderOfTheCallersPathThatOthersCanWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as the runs it stands for";
    Instalacija instalacija;
    const pid_t stara = instalacija.Pokreni();
    ASSERT_GT(stara, 0);
    test_support::TempFolder korenski, tudji;
    ASSERT_EQ(chmod(tudji.Path().c_str(), 0777), 0);
    const std::string trag = korenski.File("alati");
    for (const char* alat : {"id", "dirname", "find", "readlink"}) {
        const std::string put = tudji.File(alat);
        test_support::WriteFile(put, std::string("#!/bin/sh\necho ") + alat + " >>" + trag + "\nexit 1\n");
        ASSERT_EQ(chmod(put.c_str(), 0755), 0);
    }
    const char* put = getenv("PATH");
    const std::string pozivaocev = tudji.Path() + ":" + (put != nullptr ? put : "/usr/bin:/bin");

    const platform::RunResult ishod =
        platform::RunAndWait(instalacija.Restart({{"PATH", pozivaocev}}), std::chrono::seconds(60));

    EXPECT_EQ(ishod.exitCode, 0) << instalacija.Izlaz();
    EXPECT_EQ(test_support::ReadFile(trag), "") << "tools of the folder others can write ran as root";
    const std::vector<pid_t> kopije = instalacija.Kopije();
    EXPECT_EQ(kopije.size(), 1U) << instalacija.Izlaz();
    EXPECT_EQ(std::count(kopije.begin(), kopije.end(), stara), 0) << "restarted";
}

}  // namespace
}  // namespace glavna_test
