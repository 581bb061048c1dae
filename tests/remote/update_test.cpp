// The "update" request: its instructions in the settings file, the immediate start of
// the update program from the work folder (the fake update program of tests/fakes
// records how it was started) and its schedule.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "lazni_update.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "platform/places.h"
#include "platform/private_folder.h"
#include "platform/process_start.h"
#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "remote/zakazivanje.h"
#include "support/env_setting.h"
#include "support/current_folder.h"
#include "support/file_size_limit.h"
#include "support/mounted_folder.h"

namespace {

using remote_test::Radnja;

std::map<std::string, std::string> Zapis(const std::string& tekst) {
    std::map<std::string, std::string> vrednosti;
    std::istringstream linije(tekst);
    for (std::string linija; std::getline(linije, linija);) {
        const auto jednako = linija.find('=');
        if (jednako != std::string::npos) vrednosti[linija.substr(0, jednako)] = linija.substr(jednako + 1);
    }
    return vrednosti;
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string swapper = radnja.Fajl("swapper/swapper");
        std::filesystem::create_directories(radnja.Fajl("swapper"));
        std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, swapper);
        radnja.Pisi("libpomocna.so.1", "biblioteka");
        radnja.Pisi("pod/libnije.so", "u podfolderu");
    }

    platform::IniFile Podesavanja() const { return platform::IniFile(radnja.Fajl("podesavanje/settings.ini")); }
    std::string Vrednost(const char* kljuc) const { return Podesavanja().ReadString("Generalno", kljuc, "<nema>"); }

    ZaglavljaPoruke Zahtev(std::initializer_list<std::pair<const std::string, std::string>> dodatno) const {
        ZaglavljaPoruke zaglavlja = {{"tip", "update"}, {"backupbaze", "da"}, {"backupapp", "ne"}, {"restart", "da"},
                                     {"fajlovi", "ne"}, {"skripte", "da"}, {"fajl", "paket.7z"}};
        for (const auto& [kljuc, vrednost] : dodatno) zaglavlja[kljuc] = vrednost;
        return zaglavlja;
    }

    Radnja radnja;
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    test_support::EnvSetting zapisEnv{"KOLVIRA_FAKE_UPDATE_RECORD", zapis};
};

// Its copy lies in a folder of its own below the update folder, private as the work
// folder is.
TEST_F(UpdateTest, AnUrgentRequestStartsTheUpdateProgramFromACopyInAFolderOfItsOwn) {
    TIBEWrapper izvrsilac;
    // Under an open umask the swapper's settings folder is still writable by the owner alone.
    const mode_t umaskPre = ::umask(0);
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"hitno", "DA"}, {"zakazano", "05/03/2025 22:30:00"}}));
    ::umask(umaskPre);
    struct stat podesavanjeSwappera {};
    ASSERT_EQ(::stat(radnja.Fajl("swapper/podesavanje").c_str(), &podesavanjeSwappera), 0);
    EXPECT_EQ(podesavanjeSwappera.st_mode & 07777, 0755u);
    const auto zapisano = Zapis(remote_test::SacekajFajl(zapis));
    ASSERT_FALSE(zapisano.empty()) << radnja.Log();
    EXPECT_EQ(zapisano.at("argument1"), "--" + radnja.Bazni());
    EXPECT_EQ(zapisano.count("argument2"), 0U);
    const std::vector<std::string> poslovi = remote_test::PosloviUpdejta();
    ASSERT_EQ(poslovi.size(), 1U);
    const std::string program = poslovi[0] + "/program";
    EXPECT_EQ(zapisano.at("folder"), program);
    for (const std::string& folder : {poslovi[0], program}) {
        struct stat stanje {};
        ASSERT_EQ(::lstat(folder.c_str(), &stanje), 0);
        EXPECT_EQ(stanje.st_mode & 07777, 0700U) << folder;
    }
    // A process group and session of its own: what ends this program does not reach it.
    EXPECT_NE(std::stoi(zapisano.at("grupa")), ::getpgid(0));
    EXPECT_NE(std::stoi(zapisano.at("sesija")), ::getsid(0));
    const std::map<std::string, std::string> uputstva = {{"BackupBaze", "da"}, {"BackupApp", "ne"}, {"RestartApp", "da"},
                                                         {"KopiranjeFajlova", "ne"}, {"UpdateBaze", "da"},
                                                         {"Fajl", "paket.7z"}, {"UpdateStatus", "start"}};
    for (const auto& [kljuc, vrednost] : uputstva) {
        EXPECT_EQ(zapisano.at(kljuc), vrednost) << kljuc;
        EXPECT_EQ(Vrednost(kljuc.c_str()), vrednost) << kljuc;
    }
    EXPECT_EQ(Vrednost("GUID"), "{5C7A1A7E-0000-4000-8000-000000000001}");
    // The swapper folder was refreshed, and copied whole beside the program.
    for (const char* ime : {"confQV.json", "libpomocna.so.1", "podesavanje/settings.ini"}) {
        EXPECT_TRUE(std::filesystem::exists(radnja.Fajl(std::string("swapper/") + ime))) << ime;
        EXPECT_TRUE(std::filesystem::exists(program + "/" + ime)) << ime;
    }
    EXPECT_FALSE(std::filesystem::exists(program + "/libnije.so"));
    EXPECT_FALSE(std::filesystem::exists(radnja.Radni()));
}

// The update program kept under its versioned name, with a link to it, starts from the
// copy; a link out of the swapper folder stays out of the copy, with a line, and nothing
// is written beside the work folder.
TEST_F(UpdateTest, ALinkedUpdateProgramStartsFromTheCopyAndALinkOutOfTheFolderStaysOut) {
    std::filesystem::rename(radnja.Fajl("swapper/swapper"), radnja.Fajl("swapper/swapper-2.1"));
    std::filesystem::create_symlink("swapper-2.1", radnja.Fajl("swapper/swapper"));
    radnja.Pisi("tajna.txt", "tajna");
    std::filesystem::create_symlink("../tajna.txt", radnja.Fajl("swapper/tajna.txt"));
    TIBEWrapper izvrsilac;
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"hitno", "da"}}));
    const auto zapisano = Zapis(remote_test::SacekajFajl(zapis));
    ASSERT_FALSE(zapisano.empty()) << radnja.Log();
    EXPECT_EQ(zapisano.at("argument1"), "--" + radnja.Bazni());
    const std::string program = zapisano.at("folder");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(program + "/swapper")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(program + "/tajna.txt")));
    EXPECT_FALSE(std::filesystem::exists(radnja.Privremeni() + "/tajna.txt"));
    EXPECT_TRUE(radnja.ImaLiniju("Info - Veza " + radnja.Fajl("swapper/tajna.txt") +
                                 " nije kopirana: ne vodi do fajla unutar svog foldera"))
        << radnja.Log();
}

TEST_F(UpdateTest, WithoutUrgencyOrScheduleTheUpdateIsOnlyMarked) {
    for (const char* hitno : {"ne", "da ", ""}) {
        std::filesystem::remove(radnja.Fajl("podesavanje/settings.ini"));
        TIBEWrapper izvrsilac;
        ZaglavljaPoruke zahtev = Zahtev({{"hitno", hitno}});
        zahtev.erase("fajl");
        izvrsilac.ObradiZahtevZaUpdate(zahtev);
        EXPECT_EQ(Vrednost("UpdateStatus"), "start") << hitno;
        EXPECT_EQ(Vrednost("Fajl"), "");
        EXPECT_TRUE(Podesavanja().ValueExists("Generalno", "Fajl"));
        EXPECT_TRUE(remote_test::PosloviUpdejta().empty()) << hitno;  // nothing launched
    }
    EXPECT_EQ(radnja.Log().find("Critical"), std::string::npos) << radnja.Log();
}

TEST_F(UpdateTest, AValueThatCouldAddAKeyOrAPackageThatIsAPathIsRefused) {
    const std::string pre = test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini"));
    const std::pair<const char*, const char*> nedozvoljeno[] = {
        {"backupbaze", "da\nUpdateStatus=start"}, {"skripte", "da\r"}, {"fajl", "../paket.7z"}, {"fajl", "a/b.7z"},
        {"fajl", "a\\b.7z"}, {"fajl", ".."}};
    for (const auto& [kljuc, vrednost] : nedozvoljeno) {
        TIBEWrapper izvrsilac;
        izvrsilac.ObradiZahtevZaUpdate(Zahtev({{kljuc, vrednost}, {"hitno", "da"}}));
        EXPECT_EQ(test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini")), pre) << kljuc;
        EXPECT_TRUE(remote_test::PosloviUpdejta().empty());
    }
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: zaglavlje backupbaze ima kontrolni znak"));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: zaglavlje fajl nije ime fajla"));
}

TEST_F(UpdateTest, AMissingUpdateProgramOrAnUnreadableTimeFailsTheLaunch) {
    std::filesystem::remove(radnja.Fajl("swapper/swapper"));
    TIBEWrapper izvrsilac;
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"hitno", "da"}}));
    const std::vector<std::string> linije = radnja.LogLinije();
    EXPECT_EQ(std::count_if(linije.begin(), linije.end(),
                            [](const std::string& linija) {
                                return linija.find("Critical - Greska pri pokretanju updejta: Ne postoji " + platform::UpdateFolder() +
                                                   "/posao-") != std::string::npos &&
                                       linija.ends_with("/program/swapper");
                            }),
              1)
        << radnja.Log();
    EXPECT_TRUE(remote_test::PosloviUpdejta().empty());  // the copy of no use is gone

    std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, radnja.Fajl("swapper/swapper"));
    for (const char* vreme : {"05.03.2025 22:30:00", "   ", "2025-03-05 22:30:00"}) {
        izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"zakazano", vreme}}));
        EXPECT_TRUE(radnja.ImaLiniju(std::string("Critical - Greska pri pokretanju updejta: '") + vreme +
                                     "' is not a valid date and time"))
            << vreme;
    }
    // A launch without a swapper folder fails on its first copy.
    std::filesystem::remove_all(radnja.Fajl("swapper"));
    const auto bez = izvrsilac.PokreniUpdate("", false);
    EXPECT_EQ(bez->DajPoruku().rfind("Greska pri pokretanju updejta: ", 0), 0U);
}

TEST_F(UpdateTest, TheResetWritesTheDefaultInstructionsAndKeepsTheRest) {
    TIBEWrapper izvrsilac;
    ASSERT_TRUE(izvrsilac.PokreniUpdate("", true)->DajUspeh()) << radnja.Log();
    const std::pair<const char*, const char*> podrazumevano[] = {{"BackupBaze", "ne"}, {"BackupApp", "ne"}, {"RestartApp", "da"},
                                                                 {"KopiranjeFajlova", "da"}, {"UpdateBaze", "da"},
                                                                 {"Fajl", "update.7z"}, {"UpdateStatus", "start"}};
    for (const auto& [kljuc, vrednost] : podrazumevano) EXPECT_EQ(Vrednost(kljuc), vrednost) << kljuc;
    EXPECT_EQ(Vrednost("GUID"), "{5C7A1A7E-0000-4000-8000-000000000001}");
    EXPECT_FALSE(Zapis(remote_test::SacekajFajl(zapis)).empty());
}

// An update to start at once whose copy runs out of room midway (a file-size limit
// standing in for a full disk) is refused before anything starts, and leaves the
// settings file as it was; with room again, the same request is accepted and started.
TEST_F(UpdateTest, AnUrgentUpdateWhoseCopyFailsIsRefusedWithTheSettingsAsTheyWere) {
    const std::string pre = test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini"));
    const ZaglavljaPoruke hitan = Zahtev({{"hitno", "da"}});
    {
        TIBEWrapper izvrsilac;
        const test_support::FileSizeLimit limit(std::filesystem::file_size(FAKE_UPDATE_PROGRAM) / 2);
        EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(hitan));
    }
    EXPECT_EQ(test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini")), pre);
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: Greska pri pokretanju updejta: Cannot copy " +
                                 radnja.Fajl("swapper/swapper") + ": File too large"))
        << radnja.Log();

    TIBEWrapper izvrsilac;
    ASSERT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(hitan)) << radnja.Log();
    EXPECT_FALSE(std::filesystem::exists(zapis));  // started only once the acceptance is out
    izvrsilac.ObradiZahtevZaUpdate(hitan);
    const auto zapisano = Zapis(remote_test::SacekajFajl(zapis));
    ASSERT_FALSE(zapisano.empty()) << radnja.Log();
    EXPECT_EQ(zapisano.at("UpdateStatus"), "start");
    EXPECT_EQ(zapisano.at("Fajl"), "paket.7z");
    EXPECT_EQ(std::filesystem::file_size(zapisano.at("folder") + "/swapper"), std::filesystem::file_size(FAKE_UPDATE_PROGRAM));
}

// The base folder, the work folders and the state folder (of the update program's
// copies) on a small disk of their own (a tmpfs), the program run from there; nothing
// more where it cannot be mounted.
struct MaliDisk {
    explicit MaliDisk(const Radnja& radnja)
        : disk(radnja.Privremeni() + "/disk"),
          bazni(disk + "/bazni"),
          mounted(test_support::MountedFolder::Tmpfs(disk, 4 * std::filesystem::file_size(FAKE_UPDATE_PROGRAM), 2000)) {
        if (!mounted.Mounted()) return;
        std::filesystem::copy(radnja.Bazni(), bazni, std::filesystem::copy_options::recursive);
        temp.emplace("KOLVIRA_TEMP", disk + "/tmp");
        stanje.emplace("KOLVIRA_STATE", disk + "/stanje");
        tekuci.emplace(bazni);
        platform::SetProgramArguments({"--" + bazni});
    }
    const std::string disk;
    const std::string bazni;
    const test_support::MountedFolder mounted;
    std::optional<test_support::EnvSetting> temp;
    std::optional<test_support::EnvSetting> stanje;
    std::optional<test_support::CurrentFolder> tekuci;
};

// The same on a disk that really fills up: the base folder and the work folder share a
// small file system whose files run out while the copy is made. The files copied before
// the one that fails stay there unless removed, and putting the settings file back needs
// one of them.
TEST_F(UpdateTest, AnUrgentUpdateRefusedOnAFullDiskPutsTheSettingsBack) {
    const MaliDisk naDisku(radnja);
    if (!naDisku.mounted.Mounted()) GTEST_SKIP() << naDisku.mounted.Why();
    const std::string& disk = naDisku.disk;
    const std::string& bazni = naDisku.bazni;
    {
        // An update accepted first leaves the swapper folder as every later one finds it.
        TIBEWrapper izvrsilac;
        ASSERT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"hitno", "da"}}))) << radnja.Log();
    }
    const std::string podesavanja = bazni + "/podesavanje/settings.ini";
    const std::string pre = test_support::ReadFile(podesavanja);
    std::size_t kopija = 0;
    for (auto stavka = std::filesystem::recursive_directory_iterator(platform::UpdateFolder());
         stavka != std::filesystem::recursive_directory_iterator(); ++stavka) {
        ++kopija;
    }
    platform::EmptyFolder(platform::UpdateFolder());
    // Every file the disk can hold taken, then room for all of the copy but its last file.
    std::filesystem::create_directories(disk + "/punilac");
    std::size_t zauzeto = 0;
    while (std::ofstream(disk + "/punilac/" + std::to_string(zauzeto))) ++zauzeto;
    for (std::size_t i = 0; i + 1 < kopija; ++i) std::filesystem::remove(disk + "/punilac/" + std::to_string(--zauzeto));

    TIBEWrapper izvrsilac;
    EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"hitno", "da"}, {"fajl", "drugi.7z"}})));
    EXPECT_EQ(test_support::ReadFile(podesavanja), pre) << radnja.Log();
    EXPECT_TRUE(remote_test::PosloviUpdejta().empty());
    EXPECT_NE(radnja.Log().find("Critical - Zahtev za apdejt odbijen: Greska pri pokretanju updejta: Cannot copy "), std::string::npos)
        << radnja.Log();
    EXPECT_EQ(radnja.Log().find("podesavanja nisu vracena"), std::string::npos) << radnja.Log();
}

// A disk with no byte left: not even the instructions can be written, so the settings
// file stays as it was, and the refusal says nothing of settings not put back. Urgent
// and scheduled alike.
TEST_F(UpdateTest, AnUpdateRefusedOnADiskWithNoRoomLeavesTheSettingsAndSaysSo) {
    const MaliDisk naDisku(radnja);
    if (!naDisku.mounted.Mounted()) GTEST_SKIP() << naDisku.mounted.Why();
    const std::string& disk = naDisku.disk;
    const std::string& bazni = naDisku.bazni;
    const std::string podesavanja = bazni + "/podesavanje/settings.ini";
    const std::string pre = test_support::ReadFile(podesavanja);
    {
        std::ofstream punilac(disk + "/punilac", std::ios::binary);
        const std::string blok(4096, 'x');
        while (punilac.write(blok.data(), static_cast<std::streamsize>(blok.size())) && punilac.flush()) {
        }
        punilac.clear();
        while (punilac.put('x') && punilac.flush()) {
        }
    }
    const std::string sledeceGodine = std::to_string(platform::DateTime::Now().Year() + 1);
    for (const auto& zahtev : {Zahtev({{"hitno", "da"}, {"fajl", "drugi.7z"}}),
                               Zahtev({{"zakazano", "05/03/" + sledeceGodine + " 22:30:00"}, {"fajl", "drugi.7z"}})}) {
        TIBEWrapper izvrsilac;
        EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(zahtev));
        EXPECT_EQ(test_support::ReadFile(podesavanja), pre);
        EXPECT_TRUE(remote_test::PosloviUpdejta().empty());
    }
    const std::vector<std::string> linije = radnja.LogLinije();
    EXPECT_EQ(std::count_if(linije.begin(), linije.end(),
                            [](const std::string& linija) { return linija.find("Critical - Zahtev za apdejt odbijen: ") != std::string::npos; }),
              2)
        << radnja.Log();
    EXPECT_EQ(radnja.Log().find("podesavanja nisu vracena"), std::string::npos) << radnja.Log();
}

// Neither a lingering user systemd nor a running atd: no scheduler will start the update
// at its hour. The probes look at a lingering folder without this user and at an atd
// process-id file that names no running process.
class BezPlaneraTest : public UpdateTest {
protected:
    BezPlaneraTest() { std::filesystem::create_directories(linger); }

    std::string Godina() const { return std::to_string(platform::DateTime::Now().Year() + 1); }
    static std::string Neuspeh() {
        const passwd* korisnik = ::getpwuid(::geteuid());
        return std::string("Critical - Greska pri zakazivanju updejta: nijedan planer nece pokrenuti update: korisnik ") +
               korisnik->pw_name + " nema lingering (loginctl enable-linger), " +
               (platform::FindProgram("at").empty() ? "nema programa at" : "atd ne radi");
    }

    const std::string linger = radnja.Privremeni() + "/linger";
    const std::string pid = radnja.Privremeni() + "/atd.pid";
    test_support::EnvSetting lingerEnv{"KOLVIRA_LINGER_FOLDER", linger};
    test_support::EnvSetting pidEnv{"KOLVIRA_ATD_PID", pid};
};

TEST_F(BezPlaneraTest, AScheduledUpdateThatNoSchedulerWillStartIsRefusedBeforeItIsAccepted) {
    const ZaglavljaPoruke zakazan = Zahtev({{"zakazano", "05/03/" + Godina() + " 22:30:00"}});
    // No atd process-id file, one that names no process, one that is not a number.
    for (const char* sadrzaj : {"", "2147483647\n", "atd\n"}) {
        std::filesystem::remove(pid);
        if (*sadrzaj != '\0') test_support::WriteFile(pid, sadrzaj);
        TIBEWrapper izvrsilac;
        EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(zakazan)) << sadrzaj;
    }
    EXPECT_TRUE(radnja.ImaLiniju(Neuspeh())) << radnja.Log();
    EXPECT_FALSE(std::filesystem::exists(platform::UpdateFolder()));

    // What does not wait for a scheduler is accepted, and so is a schedule once atd runs
    // (this process stands in for it); a time that cannot be read is refused as well.
    TIBEWrapper izvrsilac;
    EXPECT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"hitno", "da"}, {"zakazano", "05/03/" + Godina() + " 22:30:00"}})));
    EXPECT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({})));
    EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"zakazano", "2025-03-05 22:30:00"}})));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: '2025-03-05 22:30:00' is not a valid date and time"));
    EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"fajl", "../paket.7z"}})));
}

// A time that passes while the copy is made (here one already past when the launch is
// asked for) is a failure, before any scheduler is asked, and its copy is dropped.
TEST_F(BezPlaneraTest, ALaunchForATimeThatHasPassedFailsAndDropsItsCopy) {
    const auto sada = platform::DateTime::Now().Milliseconds();
    const std::string vreme = platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::DateTime::FromMilliseconds(sada - 1000));
    TIBEWrapper izvrsilac;
    const auto ishod = izvrsilac.PokreniUpdate(vreme, false);
    EXPECT_FALSE(ishod->DajUspeh());
    EXPECT_EQ(ishod->DajPoruku(), "Greska pri zakazivanju updejta: zakazano vreme " + vreme + " je proslo");
    EXPECT_TRUE(std::filesystem::is_empty(platform::UpdateFolder())) << radnja.Log();
}

// atd's process-id file is stale once atd has ended and its number went to another
// process; only a process that is atd counts. A copy of sleep named atd stands in for it.
TEST_F(BezPlaneraTest, OnlyAnAtdProcessCountsAsARunningAtd) {
    const std::string atd = radnja.Privremeni() + "/atd";
    std::filesystem::copy_file("/bin/sleep", atd);
    const platform::StartResult zamena = platform::StartDetached({atd, {"60"}, "", {}, ""});
    ASSERT_TRUE(zamena.Started());
    const std::string sleep = radnja.Privremeni() + "/sleep";
    std::filesystem::copy_file("/bin/sleep", sleep);
    const platform::StartResult drugi = platform::StartDetached({sleep, {"60"}, "", {}, ""});
    ASSERT_TRUE(drugi.Started());
    const bool at = !platform::FindProgram("at").empty();
    const struct {
        pid_t pid;
        bool atd;
    } slucajevi[] = {{::getpid(), false}, {drugi.pid, false}, {zamena.pid, true}};
    for (const auto& slucaj : slucajevi) {
        test_support::WriteFile(pid, std::to_string(slucaj.pid) + "\n");
        const PlanerUpdejta planer = IzaberiPlaner();
        EXPECT_EQ(planer.vrsta, slucaj.atd && at ? PlanerUpdejta::Vrsta::At : PlanerUpdejta::Vrsta::Nijedan) << slucaj.pid;
        if (!slucaj.atd) {
            EXPECT_NE(planer.neuspeh.find(at ? "atd ne radi" : "nema programa at"), std::string::npos) << planer.neuspeh;
        }
    }
    ::kill(zamena.pid, SIGKILL);
    ::kill(drugi.pid, SIGKILL);
}

// The copy waits for its hour in the user's state folder, which a reboot keeps, private
// as the work folder is; a launch that finds no scheduler says so, queues nothing and
// keeps no copy.
TEST_F(BezPlaneraTest, AScheduledCopyIsStagedPrivatelyInTheStateFolder) {
    TIBEWrapper izvrsilac;
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"zakazano", "05/03/" + Godina() + " 22:30:00"}}));
    EXPECT_TRUE(radnja.ImaLiniju(Neuspeh())) << radnja.Log();
    const std::string folder = platform::UpdateFolder();
    EXPECT_EQ(folder.rfind(platform::Where(platform::Place::StateFolder) + "/", 0), 0U) << folder;
    // The copy made for a schedule that failed is not kept in the place of an earlier one.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    struct stat stanje {};
    ASSERT_EQ(::lstat(folder.c_str(), &stanje), 0);
    EXPECT_EQ(stanje.st_mode & 07777, 0700U);
    EXPECT_EQ(stanje.st_uid, ::geteuid());
    for (const auto& stavka : std::filesystem::directory_iterator(radnja.Privremeni())) {
        EXPECT_EQ(stavka.path().filename().string().find("DrelmoUpdate"), std::string::npos) << stavka.path();
    }

    // A folder in its place that is a link is not followed.
    std::filesystem::remove_all(folder);
    const std::string drugde = radnja.Privremeni() + "/drugde";
    std::filesystem::create_directories(drugde);
    std::filesystem::create_directory_symlink(drugde, folder);
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"zakazano", "05/03/" + Godina() + " 22:30:00"}}));
    EXPECT_TRUE(std::filesystem::is_empty(drugde));
    EXPECT_TRUE(radnja.ImaLiniju("is a symbolic link")) << radnja.Log();
}

// This program keeps no record of the update programs it started: whether one runs is
// read from the running processes, so a copy of it restarted meanwhile (a new executor
// here) knows it as well. While the update program runs, an upload's reset and a
// second immediate update leave its copy whole, and the second is refused; once it has
// ended, or crashed, the next one is accepted and the ended one's folder goes.
TEST_F(UpdateTest, AnUpdateProgramsCopyStaysWholeWhileItRunsAndGoesOnceItHasEnded) {
    radnja.Pisi("swapper/paket.7z", "paket");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    const ZaglavljaPoruke hitan = Zahtev({{"hitno", "da"}});
    for (const bool srusen : {false, true}) {
        SCOPED_TRACE(srusen ? "crashed" : "ended");
        update.Iznova();
        {
            TIBEWrapper prvi;
            ASSERT_TRUE(prvi.PrihvatiZahtevZaUpdate(hitan)) << radnja.Log();
            prvi.ObradiZahtevZaUpdate(hitan);
        }
        const auto pokrenut = update.Pokrenut();
        ASSERT_FALSE(pokrenut.empty()) << radnja.Log();
        const std::string folder = std::filesystem::path(pokrenut.at("folder")).parent_path();

        TIBEWrapper restartovan;
        EXPECT_TRUE(restartovan.OcistiTempFolder()->DajUspeh());
        EXPECT_FALSE(restartovan.PrihvatiZahtevZaUpdate(hitan));
        EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: update je vec u toku: proces " + pokrenut.at("pid") +
                                     " (swapper) u " + folder))
            << radnja.Log();
        if (srusen) {
            update.Srusi();
            EXPECT_TRUE(std::filesystem::exists(folder + "/program/podesavanje/settings.ini"));
        } else {
            EXPECT_EQ(update.Pusti(), (remote_test::ZapisUpdejta{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "isti"}}));
        }
        EXPECT_EQ(update.Pokretanja(), 1);
        EXPECT_TRUE(restartovan.PrihvatiZahtevZaUpdate(hitan)) << radnja.Log();
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
    // This program restarted by its update program in that one's folder is no update
    // that runs; the folder stays while it works there.
    const std::vector<std::string> poslovi = remote_test::PosloviUpdejta();
    ASSERT_EQ(poslovi.size(), 1U);
    {
        const test_support::CurrentFolder uFolderu(poslovi[0] + "/program");
        TIBEWrapper restartovan;
        EXPECT_TRUE(restartovan.PrihvatiZahtevZaUpdate(hitan)) << radnja.Log();
    }
    EXPECT_TRUE(std::filesystem::exists(poslovi[0] + "/program/swapper"));
}

// An update program that an earlier version of this program started from the work
// folder may still run when the new version takes its first requests: the work folder
// is not emptied under it (the upload's reset fails, and says why), nor is a second
// update started beside it; once it has ended, both go as usual.
TEST_F(UpdateTest, AnEarlierVersionsUpdateProgramInTheWorkFolderKeepsItWhole) {
    const std::string radni = radnja.Radni();
    platform::EnsurePrivateFolder(radni);
    std::filesystem::copy(radnja.Fajl("swapper"), radni, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(radni + "/podesavanje");
    std::filesystem::copy_file(radnja.Fajl("podesavanje/settings.ini"), radni + "/podesavanje/settings.ini");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    ASSERT_TRUE(platform::StartDetached({radni + "/swapper", {"--" + radnja.Bazni()}, radni, {}, ""}).Started());
    const auto pokrenut = update.Pokrenut();
    ASSERT_FALSE(pokrenut.empty());

    TIBEWrapper izvrsilac;
    const auto ciscenje = izvrsilac.OcistiTempFolder();
    EXPECT_FALSE(ciscenje->DajUspeh());
    const std::string razlog = "Radni folder se ne prazni: proces " + pokrenut.at("pid") + " (swapper) u " + radni;
    EXPECT_EQ(ciscenje->DajPoruku(), "Greska pri ciscenju temp foldera: " + razlog);
    EXPECT_TRUE(radnja.ImaLiniju("Critical - " + razlog)) << radnja.Log();
    EXPECT_FALSE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"hitno", "da"}})));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: update je vec u toku: proces " + pokrenut.at("pid") +
                                 " (swapper) u " + radni))
        << radnja.Log();
    EXPECT_EQ(update.Pusti(), (remote_test::ZapisUpdejta{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "nije bio"}}));

    EXPECT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    EXPECT_TRUE(std::filesystem::is_empty(radni));
    EXPECT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(Zahtev({{"hitno", "da"}}))) << radnja.Log();
}

// A schedule goes to the user's systemd where it runs, else to `at`.
TEST_F(UpdateTest, AScheduledUpdateIsLeftToTheSchedulerAndSurvivesAnUpload) {
    const bool systemd = platform::RunAndWait({"systemctl", {"--user", "show-environment"}, "", {}, ""}, std::chrono::seconds(10)).Succeeded();
    if (!systemd && platform::FindProgram("at").empty()) GTEST_SKIP() << "neither a user systemd nor at";
    const std::string godina = std::to_string(platform::DateTime::Now().Year() + 1);
    TIBEWrapper izvrsilac;
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"zakazano", "01/02/" + godina + " 03:04:05"}}));
    izvrsilac.ObradiZahtevZaUpdate(Zahtev({{"zakazano", "05/03/" + godina + " 22:30:00"}}));
    EXPECT_EQ(radnja.Log().find("Critical"), std::string::npos) << radnja.Log();
    EXPECT_EQ(Vrednost("UpdateStatus"), "<nema>");  // a schedule does not mark it

    // One schedule stays, the later one, staged in a folder of its own.
    const std::vector<std::string> zakazani = remote_test::PosloviUpdejta(true);
    ASSERT_EQ(zakazani.size(), 1U) << radnja.Log();
    EXPECT_EQ(remote_test::PosloviUpdejta(), zakazani);
    const std::string program = zakazani[0] + "/program";
    EXPECT_TRUE(std::filesystem::exists(program + "/swapper"));
    EXPECT_TRUE(std::filesystem::exists(program + "/podesavanje/settings.ini"));
    ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    EXPECT_TRUE(std::filesystem::exists(program + "/swapper"));

    if (systemd) {
        EXPECT_TRUE(radnja.ImaLiniju("Info - Update se zakazuje korisnickim systemd tajmerom PelorinUpdate."));
        const std::string tajmer = "PelorinUpdate-" + zakazani[0].substr(zakazani[0].rfind("/posao-") + 7) + ".timer";
        platform::RunAndWait({"systemctl", {"--user", "disable", "--now", tajmer}, "", {}, ""}, std::chrono::seconds(10));
        return;
    }
    EXPECT_TRUE(radnja.ImaLiniju("Info - Update se zakazuje programom at (nema korisnickog systemd-a)."));
    // One job, the later one, at the local time asked for, starting the staged copy.
    const std::string spisak = radnja.Privremeni() + "/atq.txt";
    platform::RunAndWait({"atq", {}, "", {}, spisak}, std::chrono::seconds(10));
    std::vector<std::string> poslovi;
    std::istringstream linije(test_support::ReadFile(spisak));
    for (std::string linija; std::getline(linije, linija);) {
        const std::string broj = linija.substr(0, linija.find('\t'));
        const std::string sadrzaj = radnja.Privremeni() + "/posao-" + broj;
        platform::RunAndWait({"at", {"-c", broj}, "", {}, sadrzaj}, std::chrono::seconds(10));
        // Jobs of other tests running on this machine start other copies.
        if (test_support::ReadFile(sadrzaj).find("exec '" + program + "/swapper' '--" + radnja.Bazni() + "'") == std::string::npos) {
            continue;
        }
        poslovi.push_back(linija);
        platform::RunAndWait({"atrm", {broj}, "", {}, ""}, std::chrono::seconds(10));
    }
    ASSERT_EQ(poslovi.size(), 1U);
    EXPECT_NE(poslovi[0].find("Mar  5 22:30:00 " + godina), std::string::npos) << poslovi[0];
}

}  // namespace
