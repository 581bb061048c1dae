/*
 * Checks the logging services. TLogger handles share one TLogWorker instance, which reads the
 * minimum level from confQV.json when it is created; Zapisi writes a line to the daily file of a
 * base name in the shop's log folder, and the free functions UpisiLog and UpisiDebugLog write
 * through the same path. UnistiInstancu drops the shared worker, so the next handle or DajInstancu
 * builds a new one from the current configuration, while existing handles keep theirs. The tests
 * read the file right after writing, so each line is expected to be on disk when the call returns.
 */
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "services/log_worker.h"
#include "services/logger.h"
#include "services/logging.h"
#include "services/procesne_vrednosti.h"
#include "support/shop.h"

namespace {

// A shop without confQV.json, whose program is bin/pkolvira with its log folder
// bin/Log/Pelorin; no log worker yet.
class LoggingTest : public ::testing::Test {
protected:
    // Writes confQV.json with "logNivo" set to the raw JSON value, or without the key.
    void PisiKonfig(const std::string& jsonVrednost) const {
        // An empty argument writes a config with another key, so the section exists but "logNivo"
        // does not.
        test_support::ConfQV konfig;
        if (jsonVrednost.empty()) konfig.Set("konfiguracija", "drugo", "x");
        else konfig.SetJson("konfiguracija", "logNivo", jsonVrednost);
        shop.WriteConfigText(konfig.Text());
    }

    // No databases, no central service and no confQV.json, so each test writes the configuration
    // it needs.
    test_support::Shop shop{{.databases = test_support::ShopDatabases::None, .centralService = false, .config = false}};
};

struct NivoSlucaj {
    const char* opis;
    const char* konfig;  // raw JSON value of "logNivo"; "" leaves the key out; nullptr: no file
    int minimum;
};

// Only the exact names Debug, Info and Critical map to 1, 2 and 3; wrong case, an empty name or a
// number give 0, which lets every level through, while a missing key or file gives 3.
const NivoSlucaj kNivoi[] = {
    {"Debug", "\"Debug\"", 1}, {"Info", "\"Info\"", 2}, {"Critical", "\"Critical\"", 3}, {"lower case", "\"debug\"", 0},
    {"empty", "\"\"", 0},      {"number", "5", 0},      {"missing key", "", 3},          {"missing file", nullptr, 3},
};

TEST_F(LoggingTest, MinimumLevelFromConfigDecidesWhichLinesReachTheFile) {
    for (const auto& slucaj : kNivoi) {
        SCOPED_TRACE(slucaj.opis);
        // Dropping the worker and the config first makes this case's new worker read only this
        // case's file.
        TLogWorker::UnistiInstancu();
        shop.RemoveConfig();
        if (slucaj.konfig) PisiKonfig(slucaj.konfig);

        const TLogger logger;
        EXPECT_EQ(logger.LogWorker->MinimalniNivo(), slucaj.minimum);
        const std::string fajl = std::string("nivo ") + slucaj.opis;
        // One line per level goes to a file named after the case, so cases never share a file.
        for (int nivo = 1; nivo <= 3; ++nivo) logger.Zapisi("nivo " + std::to_string(nivo), nivo, fajl + ".log");
        const std::string sadrzaj = test_support::ReadFile(shop.DailyLog(fajl).Path());
        // A line is present exactly when its level reaches the minimum: with Info (2), levels 2
        // and 3 appear and level 1 does not.
        for (int nivo = 1; nivo <= 3; ++nivo)
            EXPECT_EQ(sadrzaj.find("nivo " + std::to_string(nivo)) != std::string::npos, nivo >= slucaj.minimum);
    }
}

TEST_F(LoggingTest, InvalidJsonLeavesTheMinimumAtCritical) {
    shop.WriteConfigText("{\"konfiguracija\": {\"logNivo\": ");
    // DajInstancu builds the worker itself here; the truncated JSON leaves the minimum at
    // Critical, as with no file.
    EXPECT_EQ(TLogWorker::DajInstancu()->MinimalniNivo(), 3);
}

// Each line is "dd.mm.yyyy - hh:mm:ss - level - text" ended by a single '\n'. An embedded newline
// is written as is, the byte \xE8 passes unchanged, and level 7 has no name, leaving an empty
// field.
TEST_F(LoggingTest, LineIsDateTimeLevelAndTextEndedByOneLineFeed) {
    PisiKonfig("\"Debug\"");
    const TLogger logger;
    logger.Zapisi("prvi \xE8 red", Debug);
    logger.Zapisi("drugi\nnastavak", Info);
    logger.Zapisi("treci", Critical);
    logger.Zapisi("van opsega", 7);

    const std::string sadrzaj = test_support::ReadFile(shop.DailyLog("log").Path());
    const std::string d = R"(\d\d\.\d\d\.\d{4} - \d\d:\d\d:\d\d - )";
    const std::regex oblik("^" + d + "Debug - prvi \xE8 red\n" + d + "Info - drugi\nnastavak\n" + d +
                           "Critical - treci\n" + d + " - van opsega\n$");
    EXPECT_TRUE(std::regex_match(sadrzaj, oblik)) << sadrzaj;
    EXPECT_EQ(sadrzaj.find('\r'), std::string::npos);
    EXPECT_EQ(sadrzaj.substr(0, 10), platform::DateToStr(platform::DateTime::Now()));
}

// Only the base name counts: the folder and the last extension are dropped ("a.b.log" gives "a.b",
// ".logjson" is dropped too), a name without an extension stays, and an empty name falls back to
// "log".
TEST_F(LoggingTest, FileNameGivesTheDailyFileOfItsBaseName) {
    const struct {
        std::string fajl;
        std::string osnovno;
    } slucajevi[] = {
        {"/opt/drelmo/r42/pKolvira.log", "pKolvira"},
        {"/opt/drelmo/r42/pKolvira.logjson", "pKolvira"},
        {"a.b.log", "a.b"},
        {"x", "x"},
        {"", "log"},
    };
    const TLogger logger;
    for (const auto& slucaj : slucajevi) {
        logger.Zapisi("za " + slucaj.fajl, Critical, slucaj.fajl);
        EXPECT_NE(test_support::ReadFile(shop.DailyLog(slucaj.osnovno).Path()).find("za " + slucaj.fajl + "\n"), std::string::npos)
            << slucaj.fajl;
    }
}

// With no config the minimum is Critical, so a Debug line is dropped before even bin/Log is
// created.
TEST_F(LoggingTest, LevelBelowMinimumCreatesNoFolder) {
    TLogger().Zapisi("tiho", Debug);
    EXPECT_FALSE(std::filesystem::exists(shop.Root() + "/bin/Log"));
}

// UpisiLog writes the message line and, when the extra text is not empty, a second line with that
// text turned from UTF-8 into the ANSI code page; characters outside the page and invalid UTF-8
// become "?".
TEST_F(LoggingTest, UpisiLogWritesTheExtraTextConvertedToTheAnsiCodePage) {
    const struct {
        const char* opis;
        std::string utf8;
        std::string ansi;
    } slucajevi[] = {
        {"c caron", "\xC4\x8D", "\xE8"},
        {"euro", "\xE2\x82\xAC", "\x80"},
        {"outside the code page", "\xE4\xB8\xAD", "?"},
        {"invalid UTF-8", "\xFF", "?"},
    };
    // All cases append to the same file, so this counts the lines already there.
    std::size_t pre = 0;
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.opis);
        UpisiLog(LogFajl(), "poruka", 2, slucaj.utf8, Critical);
        const auto linije = test_support::ReadLines(shop.Log().Path());
        ASSERT_EQ(linije.size(), pre + 2);
        EXPECT_TRUE(linije[pre].ends_with(" - Critical - poruka"));
        EXPECT_TRUE(linije[pre + 1].ends_with(" - Critical - " + slucaj.ansi));
        pre = linije.size();
    }
    // The "json" suffix still reaches the same log file, and an empty extra text adds a single
    // line.
    UpisiLog(LogFajl() + "json", "bez dodatka", 2, "", Critical);
    EXPECT_EQ(test_support::ReadLines(shop.Log().Path()).size(), pre + 1);
}

// UpisiDebugLog writes only while the shop's debug marker exists, at Critical level, with the date
// and time appended to the text.
TEST_F(LoggingTest, DebugLogWritesOnlyWhileTheMarkerExists) {
    UpisiDebugLog("bez markera");
    EXPECT_FALSE(std::filesystem::exists(shop.Log().Path()));

    shop.DebugMarker(true);
    UpisiDebugLog("sa markerom");
    const auto linije = test_support::ReadLines(shop.Log().Path());
    ASSERT_EQ(linije.size(), 1u);
    const std::string d = R"(\d\d\.\d\d\.\d{4})";
    const std::string t = R"(\d\d:\d\d:\d\d)";
    EXPECT_TRUE(std::regex_match(linije[0], std::regex(d + " - " + t + " - Critical - sa markerom " + d + " " + t)))
        << linije[0];

    shop.DebugMarker(false);
    UpisiDebugLog("opet bez markera");
    EXPECT_EQ(test_support::ReadLines(shop.Log().Path()).size(), 1u);
}

TEST_F(LoggingTest, NewFileIsOwnerWritableOnlyEvenUnderAnOpenUmask) {
    // umask 0 would keep every permission bit requested, so the expected 0644 and 0755 come from
    // the modes the logger asks for; the old umask is restored right after the write.
    const mode_t stara = umask(0);
    TLogger().Zapisi("mod", Critical);
    umask(stara);
    struct stat st {};
    ASSERT_EQ(stat(shop.DailyLog("log").Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(shop.LogFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(LoggingTest, UnwritableLogFolderDropsTheLineAfterAboutOneSecondWithoutRaising) {
    // A plain file where the log folder should be: nothing can be created below it.
    test_support::WriteFile(shop.Root() + "/bin/Log", "nije folder");
    const auto pocetak = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(UpisiLog(LogFajl(), "izgubljen", 2, "", Critical));
    const auto trajanje = std::chrono::steady_clock::now() - pocetak;
    // The call gives up after roughly a second, between 950 ms and 2 s, and drops the line.
    EXPECT_GE(trajanje, std::chrono::milliseconds(950));
    EXPECT_LT(trajanje, std::chrono::milliseconds(2000));
}

// After the daily file is changed by hand, the next line goes to whatever now sits at the daily
// path: a new file when deleted or renamed, after the foreign line when replaced, while a renamed
// file keeps only the first line.
TEST_F(LoggingTest, DailyFileDeletedRenamedOrReplacedByHandIsLetGoWithinASecond) {
    const struct {
        const char* opis;
        bool zamenjen;  // another file put in its place
        bool preimenovan;  // kept under another name rather than deleted
    } slucajevi[] = {
        {"deleted", false, false},
        {"renamed", false, true},
        {"replaced", true, true},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.opis);
        const std::string osnovno = std::string("rucno ") + s.opis;
        const std::string fajl = shop.DailyLog(osnovno).Path();
        const std::string stari = fajl + ".stari";
        const TLogger logger;
        logger.Zapisi("prvi", Critical, osnovno + ".log");
        if (s.preimenovan)
            std::filesystem::rename(fajl, stari);
        else
            std::filesystem::remove(fajl);
        if (s.zamenjen) test_support::WriteFile(fajl, "tudji\n");
        // Waits longer than the one second the logger is given to notice the change.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        logger.Zapisi("drugi", Critical, osnovno + ".log");

        const auto linije = test_support::ReadLines(fajl);
        ASSERT_EQ(linije.size(), s.zamenjen ? 2u : 1u);
        if (s.zamenjen) {
            EXPECT_EQ(linije[0], "tudji");
        }
        EXPECT_TRUE(linije.back().ends_with(" - drugi"));
        if (s.preimenovan) {
            EXPECT_EQ(test_support::ReadLines(stari).size(), 1u);
        }
    }
}

// Handles made before UnistiInstancu keep the old worker and its Debug minimum, while a handle
// made after it gets a new worker that reads Critical from the rewritten config.
TEST_F(LoggingTest, HandleMadeBeforeUnistiInstancuKeepsItsOwnWorker) {
    PisiKonfig("\"Debug\"");
    const auto stari = std::make_unique<TLogger>();
    const auto istiStari = std::make_unique<TLogger>();
    EXPECT_EQ(stari->LogWorker, istiStari->LogWorker);

    TLogWorker::UnistiInstancu();
    PisiKonfig("\"Critical\"");
    const TLogger novi;
    EXPECT_NE(novi.LogWorker, stari->LogWorker);

    stari->Zapisi("stari debug", Debug);
    novi.Zapisi("novi debug", Debug);
    const std::string sadrzaj = test_support::ReadFile(shop.DailyLog("log").Path());
    EXPECT_NE(sadrzaj.find("stari debug"), std::string::npos);
    EXPECT_EQ(sadrzaj.find("novi debug"), std::string::npos);
}

// Eight threads race on the first DajInstancu; every one must receive the same pointer.
TEST_F(LoggingTest, ConcurrentFirstCallsCreateOneWorker) {
    std::vector<std::shared_ptr<TLogWorker>> dobijeni(8);
    std::vector<std::thread> niti;
    for (auto& mesto : dobijeni) niti.emplace_back([&mesto] { mesto = TLogWorker::DajInstancu(); });
    for (auto& nit : niti) nit.join();
    for (const auto& radnik : dobijeni) EXPECT_EQ(radnik, dobijeni.front());
}

// Eight threads write 250 lines each, alternating between a shared logger and one of their own,
// all into one file.
TEST_F(LoggingTest, ManyThreadsWriteWholeLines) {
    constexpr int kNiti = 8;
    constexpr int kLinija = 250;
    const TLogger zajednicki;
    std::vector<std::thread> niti;
    for (int n = 0; n < kNiti; ++n) {
        niti.emplace_back([n, &zajednicki] {
            const TLogger sopstveni;
            for (int i = 0; i < kLinija; ++i) {
                // The x run has a length from 20 to 69 that depends on the line index, so a cut or
                // mixed line shows up as a wrong count.
                const std::string tekst = "nit " + std::to_string(n) + " red " + std::to_string(i) +
                                          std::string(static_cast<std::size_t>(20 + i % 50), 'x');
                (i % 2 ? zajednicki : sopstveni).Zapisi(tekst, Critical, LogFajl());
            }
        });
    }
    for (auto& nit : niti) nit.join();

    const auto linije = test_support::ReadLines(shop.Log().Path());
    ASSERT_EQ(linije.size(), static_cast<std::size_t>(kNiti * kLinija));
    const std::regex oblik(R"(\d\d\.\d\d\.\d{4} - \d\d:\d\d:\d\d - Critical - nit (\d) red (\d+)x+)");
    std::vector<int> sledeci(kNiti, 0);
    for (const auto& linija : linije) {
        std::smatch delovi;
        ASSERT_TRUE(std::regex_match(linija, delovi, oblik)) << linija;
        const int n = std::stoi(delovi[1]);
        const int i = std::stoi(delovi[2]);
        // sledeci holds each thread's next expected index, so every thread's lines must appear in
        // the order written.
        EXPECT_EQ(i, sledeci[static_cast<std::size_t>(n)]++);  // each thread's lines in order
        // Counts the trailing x characters and compares them with the length that index was given.
        EXPECT_EQ(linija.size() - linija.find_last_not_of('x') - 1, static_cast<std::size_t>(20 + i % 50));
    }
}

}  // namespace
