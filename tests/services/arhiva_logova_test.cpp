/*
 * Tests that the archiving step hands every log not dated today to an archiver program, run in the
 * log folder, and deletes those logs only when the archiver succeeds in time. SetUp seeds three
 * old logs, today's two logs, a text file and a folder named like a log, and OcekujStareLogove
 * checks that only the old logs come or go. Some tests use shell-script archivers and others real
 * 7za. The logger's own archiving on the first line of a day runs on another thread, so those
 * tests poll until it ends.
 */
#include "services/arhiva_logova.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "services/log_worker.h"
#include "services/logger.h"
#include "services/logging_level.h"
#include "support/shop.h"

namespace {

namespace fs = std::filesystem;

class ArhivaTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(shop.LogFolder());
        // Old names include an upper-case .LOG extension and a leading hyphen; both must still be
        // archived.
        for (const auto& ime : kStari) test_support::WriteFile(shop.LogFolder() + "/" + ime, "star red " + ime + "\n");
        test_support::WriteFile(shop.DailyLog("log").Path(), "danasnji\n");
        test_support::WriteFile(shop.Log().Path(), "danasnji\n");
        // A non-log file and a folder ending in .log must never be touched.
        test_support::WriteFile(shop.LogFolder() + "/beleske.txt", "nije log\n");
        fs::create_directories(shop.LogFolder() + "/stari.log");
    }

    // A stand-in for 7za: a script that runs `telo` and is given as the program.
    std::string LazniArhiver(const std::string& telo) const {
        const std::string putanja = shop.Root() + "/lazni7za";
        test_support::WriteFile(putanja, "#!/bin/sh\n" + telo + "\n");
        // 0755 makes the script executable so it can be run as the program.
        chmod(putanja.c_str(), 0755);
        return putanja;
    }

    // By default the archiver is given 60 seconds.
    PodesavanjaArhive Sa(const std::string& program, int ms = 60000) const {
        PodesavanjaArhive p;
        p.program = program;
        p.cekanje = std::chrono::milliseconds(ms);
        return p;
    }

    void OcekujStareLogove(bool postoje) const {
        for (const auto& ime : kStari) EXPECT_EQ(std::filesystem::exists(shop.LogFolder() + "/" + ime), postoje) << ime;
        EXPECT_TRUE(std::filesystem::exists(shop.DailyLog("log").Path()));
        EXPECT_TRUE(std::filesystem::exists(shop.Log().Path()));
        EXPECT_TRUE(std::filesystem::exists(shop.LogFolder() + "/beleske.txt"));
        EXPECT_TRUE(std::filesystem::exists(shop.LogFolder() + "/stari.log"));
    }

    // The names in the archive, through 7za itself.
    std::string SadrzajArhive() const {
        const std::string izlaz = shop.Root() + "/lista.txt";
        // Lists the archive with real 7za and keeps the output in a file under the shop root.
        const std::string komanda = "cd '" + shop.LogFolder() + "' && 7za l stariLogovi.7z > '" + izlaz + "' 2>&1";
        EXPECT_EQ(std::system(komanda.c_str()), 0);
        return test_support::ReadFile(izlaz);
    }

    static void SacekajArhiviranje() {
        const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Gives up after 30 seconds so a stuck archiver fails the checks instead of hanging the
        // test.
        while (TLogWorker::ArhiviranjeUToku() && std::chrono::steady_clock::now() < rok)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Only the shop's folders are needed: no databases, central service or config.
    test_support::Shop shop{{.databases = test_support::ShopDatabases::None, .centralService = false, .config = false}};
    const std::vector<std::string> kStari = {"log 13-12-2024.log", "pKolvira 01-01-2024.LOG", "-crtica 02-01-2024.log"};
};

TEST_F(ArhivaTest, Real7zaArchivesTheOlderLogsAndDeletesThemKeepingTodays) {
    ArhivirajStareLogove(shop.LogFolder(), shop.Today(), PodrazumevanaArhiva());

    OcekujStareLogove(false);
    const std::string sadrzaj = SadrzajArhive();
    for (const auto& ime : kStari) EXPECT_NE(sadrzaj.find(ime), std::string::npos) << ime;
    // Today's date appears nowhere in the listing, so today's logs were not added.
    EXPECT_EQ(sadrzaj.find(shop.Today()), std::string::npos);
    // The archiver's output is written to archLog.txt in the log folder.
    EXPECT_FALSE(test_support::ReadFile(shop.LogFolder() + "/archLog.txt").empty());
}

TEST_F(ArhivaTest, FailedArchiverDeletesNothing) {
    const struct {
        const char* opis;
        std::string program;
    } slucajevi[] = {
        {"exit status 2", LazniArhiver("exit 2")},
        {"missing program", shop.Root() + "/nema-7za"},
        {"not executable", shop.Root() + "/beleske"},
    };
    // This file is written but never given the execute bit, unlike the script archivers.
    test_support::WriteFile(shop.Root() + "/beleske", "#!/bin/sh\nexit 0\n");
    // Every case runs on the same folder, which works because no case deletes anything.
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.opis);
        ArhivirajStareLogove(shop.LogFolder(), shop.Today(), Sa(slucaj.program));
        OcekujStareLogove(true);
    }
    // A start failure is noted where the archiver's output goes.
    EXPECT_NE(test_support::ReadFile(shop.LogFolder() + "/archLog.txt").find("nema-7za"), std::string::npos);
}

TEST_F(ArhivaTest, Real7zaFailingOnABrokenArchiveDeletesNothing) {
    // An existing file that is not an archive makes real 7za fail when adding to it.
    test_support::WriteFile(shop.LogFolder() + "/stariLogovi.7z", "ovo nije 7z arhiva");
    ArhivirajStareLogove(shop.LogFolder(), shop.Today(), PodrazumevanaArhiva());
    OcekujStareLogove(true);
}

TEST_F(ArhivaTest, ArchiverStillRunningAtTheTimeOutIsKilledAndDeletesNothing) {
    const auto pocetak = std::chrono::steady_clock::now();
    // The script would run for 30 seconds; returning in under 5 seconds shows it is stopped at the
    // 300 ms limit rather than waited for.
    ArhivirajStareLogove(shop.LogFolder(), shop.Today(), Sa(LazniArhiver("sleep 30; exit 0"), 300));
    EXPECT_LT(std::chrono::steady_clock::now() - pocetak, std::chrono::seconds(5));
    OcekujStareLogove(true);
}

TEST_F(ArhivaTest, ArchiverGetsTheFixedArgumentsInTheLogFolderAndOnlyListedFilesGo) {
    // Records its arguments and working folder, then adds a log of its own, which must stay.
    const std::string program = LazniArhiver(
        "pwd > ../argumenti.txt; for a in \"$@\"; do echo \"$a\" >> ../argumenti.txt; done\n"
        "echo kasni > 'kasni 03-01-2024.log'; exit 0");
    ArhivirajStareLogove(shop.LogFolder(), shop.Today(), Sa(program));

    const auto argumenti = test_support::ReadLines(shop.Root() + "/bin/Log/argumenti.txt");
    // Eight lines: the working folder, four fixed arguments and the three old logs.
    ASSERT_EQ(argumenti.size(), 8u);
    EXPECT_EQ(argumenti[0], fs::canonical(shop.LogFolder()).string());
    EXPECT_EQ(argumenti[1], "a");
    EXPECT_EQ(argumenti[2], "-y");
    // "--" ends the options, so the log starting with a hyphen is read as a file name.
    EXPECT_EQ(argumenti[3], "--");
    EXPECT_EQ(argumenti[4], "stariLogovi.7z");
    // The order of the file arguments is not fixed, so both lists are sorted before comparing.
    std::vector<std::string> dati(argumenti.begin() + 5, argumenti.end());
    std::vector<std::string> ocekivani = kStari;
    std::sort(dati.begin(), dati.end());
    std::sort(ocekivani.begin(), ocekivani.end());
    EXPECT_EQ(dati, ocekivani);
    OcekujStareLogove(false);
    // A log created while the archiver runs was not in its list, so it is not deleted.
    EXPECT_TRUE(std::filesystem::exists(shop.LogFolder() + "/kasni 03-01-2024.log"));
}

TEST_F(ArhivaTest, NoOlderLogsStartsNoArchiver) {
    for (const auto& ime : kStari) fs::remove(shop.LogFolder() + "/" + ime);
    ArhivirajStareLogove(shop.LogFolder(), shop.Today(), Sa(LazniArhiver("touch ../pokrenut")));
    EXPECT_FALSE(std::filesystem::exists(shop.Root() + "/bin/Log/pokrenut"));
    // With nothing to archive, no archiver runs and archLog.txt is not even created.
    EXPECT_FALSE(std::filesystem::exists(shop.LogFolder() + "/archLog.txt"));
}

TEST_F(ArhivaTest, FirstLineOfANewDayHandsTheOlderLogsToReal7zaInTheBackground) {
    // With today's daily log gone, the next line written is the first of a new day.
    fs::remove(shop.DailyLog("log").Path());
    TLogger().Zapisi("prvi red novog dana", Critical);

    EXPECT_NE(test_support::ReadFile(shop.DailyLog("log").Path()).find("prvi red novog dana"), std::string::npos);
    SacekajArhiviranje();
    OcekujStareLogove(false);
    EXPECT_NE(SadrzajArhive().find(kStari.front()), std::string::npos);
}

// The archiver runs until the test lets it go (for a minute at most): both lines are
// written while it still runs.
TEST_F(ArhivaTest, SlowArchiverDelaysNoLogLine) {
    // KOLVIRA_7ZA selects the program the logger runs. The script waits, for up to 600 steps of
    // 0.1 s, until the test creates ../pusti, then exits with 2.
    setenv("KOLVIRA_7ZA",
           LazniArhiver("for i in $(seq 600); do [ -e ../pusti ] && break; sleep 0.1; done; touch ../gotovo; exit 2")
               .c_str(),
           1);
    fs::remove(shop.DailyLog("log").Path());
    TLogger().Zapisi("pokrece arhiviranje", Critical);
    // A line from another thread is not held up by the running archiver either.
    std::thread([] { TLogger().Zapisi("druga nit", Critical); }).join();
    EXPECT_EQ(test_support::ReadLines(shop.DailyLog("log").Path()).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(shop.Root() + "/bin/Log/gotovo"));

    EXPECT_TRUE(TLogWorker::ArhiviranjeUToku());
    test_support::WriteFile(shop.Root() + "/bin/Log/pusti", "");
    SacekajArhiviranje();
    // Unset so later tests use the default program again.
    unsetenv("KOLVIRA_7ZA");
    EXPECT_TRUE(std::filesystem::exists(shop.Root() + "/bin/Log/gotovo"));
    // The archiver exited with 2, so the old logs stay.
    OcekujStareLogove(true);
}

}  // namespace
