/*
 * Implements the LogFolderTest fixture. SetUp builds a fresh installation under a unique temporary
 * root, makes it the current folder, points the configuration fallback at a path that does not
 * exist and the log folder at bin/Log/Pelorin, registers the program's values and destroys any log
 * worker, so that the next logger is built from this test's setup. TearDown waits for any
 * archiving to finish and then undoes each step before removing the root. The other members write
 * and read files for the tests.
 */
#include "services/log_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/date_time.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"

void LogFolderTest::SetUp() {
    // mkdtemp replaces the trailing XXXXXX in this array in place and returns null on failure.
    char sablon[] = "/tmp/kolvira-log-XXXXXX";
    ASSERT_NE(mkdtemp(sablon), nullptr);
    root_ = sablon;
    std::filesystem::create_directories(root_ + "/bin");
    // Saved so TearDown can return to the original current folder.
    staraFascikla_ = std::filesystem::current_path().string();
    std::filesystem::current_path(root_);
    // No installed fallback configuration may decide these tests' log level.
    setenv("KOLVIRA_CONFIG_FALLBACK", (root_ + "/nema/confQV.json").c_str(), 1);
    setenv("KOLVIRA_LOG_FOLDER", LogFolder().c_str(), 1);
    PostaviProcesneVrednosti(root_ + "/bin/pKolvira", root_);
    // The worker is a single instance shared across tests; dropping it makes the next one read
    // this test's configuration and environment.
    TLogWorker::UnistiInstancu();
}

void LogFolderTest::TearDown() {
    // An archiving that a new daily file started reads the environment and the folder.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TLogWorker::ArhiviranjeUToku() && std::chrono::steady_clock::now() < rok)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TLogWorker::UnistiInstancu();
    unsetenv("KOLVIRA_LOG_FOLDER");
    unsetenv("KOLVIRA_CONFIG_FALLBACK");
    // Leaves the root before removing it, so the process is not left with a removed folder as its
    // current folder.
    std::filesystem::current_path(staraFascikla_);
    std::error_code greska;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(root_, greska);
}

void LogFolderTest::PisiKonfig(const std::string& jsonVrednost) const {
    // An empty argument gives a file without "logNivo"; otherwise the raw value is pasted in, so
    // "\"Debug\"" yields {"konfiguracija": {"logNivo": "Debug"}}.
    PisiFajl(root_ + "/confQV.json", jsonVrednost.empty() ? R"({"konfiguracija": {"drugo": "x"}})"
                                                          : R"({"konfiguracija": {"logNivo": )" + jsonVrednost + "}}");
}

void LogFolderTest::PisiFajl(const std::string& putanja, const std::string& sadrzaj) const {
    // The temporary stream is flushed and closed at the end of the statement; binary mode keeps
    // line endings exactly as given.
    std::ofstream(putanja, std::ios::binary) << sadrzaj;
}

std::string LogFolderTest::Danas() const { return platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()); }

std::string LogFolderTest::DnevniFajl(const std::string& osnovno) const {
    return LogFolder() + "/" + osnovno + " " + Danas() + ".log";
}

// A missing file gives a stream with no characters, so the result is empty.
std::string LogFolderTest::Procitaj(const std::string& putanja) {
    std::ifstream ulaz(putanja, std::ios::binary);
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    return sadrzaj.str();
}

std::vector<std::string> LogFolderTest::Linije(const std::string& putanja) {
    std::vector<std::string> linije;
    std::istringstream ulaz(Procitaj(putanja));
    // getline drops each '\n'; a last line without one is still kept.
    for (std::string linija; std::getline(ulaz, linija);) linije.push_back(linija);
    return linije;
}

bool LogFolderTest::Postoji(const std::string& putanja) {
    std::error_code greska;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    return std::filesystem::exists(putanja, greska);
}
