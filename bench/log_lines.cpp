// Log lines per second written by 8 threads through the log handles into one daily
// file, against plain appends of the same lines through one open file, and against
// spdlog's multi-threaded file sink flushing every line (the logger a C++ developer
// would pick), in the same run. Prints "log-lines-spdlog ratio: R" and, last,
// "log-lines ratio: R" (handle rate / plain rate); fails when a line of either log file
// is not whole.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "platform/date_time.h"
#include "services/log_worker.h"
#include "services/logger.h"
#include "services/logging_level.h"

namespace {

constexpr int kNiti = 8;
constexpr int kLinijaPoNiti = 5000;

std::string Tekst(int nit, int i) {
    return "nit " + std::to_string(nit) + " red " + std::to_string(i) + " " + std::string(60, 'x');
}

double Sekunde(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The texts of every thread, made before any clock starts.
std::vector<std::vector<std::string>> Tekstovi() {
    std::vector<std::vector<std::string>> tekstovi(kNiti);
    for (int n = 0; n < kNiti; ++n)
        for (int i = 0; i < kLinijaPoNiti; ++i) tekstovi[static_cast<std::size_t>(n)].push_back(Tekst(n, i));
    return tekstovi;
}

// The logging path: 8 threads, each with its own handle, all into one daily file.
double KrozLogger(const std::vector<std::vector<std::string>>& tekstovi) {
    const TLogger zagrevanje;
    zagrevanje.Zapisi("pocetak", Critical, "bench");
    const auto pocetak = std::chrono::steady_clock::now();
    std::vector<std::thread> niti;
    for (const auto& svojiTekstovi : tekstovi) {
        niti.emplace_back([&svojiTekstovi] {
            const TLogger logger;
            for (const auto& tekst : svojiTekstovi) logger.Zapisi(tekst, Critical, "bench");
        });
    }
    for (auto& nit : niti) nit.join();
    return kNiti * kLinijaPoNiti / Sekunde(std::chrono::steady_clock::now() - pocetak);
}

// The same texts through spdlog: one logger over its multi-threaded file sink, the
// line laid out as ours, and flushed after every line as ours are written.
double KrozSpdlog(const std::vector<std::vector<std::string>>& tekstovi, const std::string& putanja) {
    auto logger = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::basic_file_sink_mt>(putanja));
    logger->set_pattern("%d.%m.%Y - %H:%M:%S - Critical - %v");
    logger->flush_on(spdlog::level::trace);
    logger->log(spdlog::level::critical, spdlog::string_view_t("pocetak"));
    const auto pocetak = std::chrono::steady_clock::now();
    std::vector<std::thread> niti;
    for (const auto& svojiTekstovi : tekstovi) {
        niti.emplace_back([&svojiTekstovi, &logger] {
            for (const auto& tekst : svojiTekstovi) logger->log(spdlog::level::critical, spdlog::string_view_t(tekst));
        });
    }
    for (auto& nit : niti) nit.join();
    return kNiti * kLinijaPoNiti / Sekunde(std::chrono::steady_clock::now() - pocetak);
}

// The baseline: the same whole lines, made beforehand, appended one write each through
// one open file.
double ObicnoDodavanje(const std::vector<std::vector<std::string>>& tekstovi, const std::string& putanja) {
    const std::string prefiks = platform::DateToStr(platform::DateTime::Now()) + " - " +
                                platform::FormatDateTime("hh:nn:ss", platform::DateTime::Now()) + " - Critical - ";
    std::vector<std::string> linije;
    for (const auto& svojiTekstovi : tekstovi)
        for (const auto& tekst : svojiTekstovi) linije.push_back(prefiks + tekst + "\n");
    const int fd = open(putanja.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const auto pocetak = std::chrono::steady_clock::now();
    for (const auto& linija : linije) {
        if (write(fd, linija.data(), linija.size()) != static_cast<ssize_t>(linija.size())) {
            close(fd);
            return 0;
        }
    }
    const double brzina = static_cast<double>(linije.size()) / Sekunde(std::chrono::steady_clock::now() - pocetak);
    close(fd);
    return brzina;
}

// Every line of the daily file: the prefix and one whole text, each thread's in order.
bool SveLinijeCele(const std::string& putanja) {
    std::ifstream ulaz(putanja);
    std::vector<int> sledeci(kNiti, 0);
    int broj = 0;
    for (std::string linija; std::getline(ulaz, linija);) {
        const auto mesto = linija.find(" - Critical - ");
        if (mesto != 21) return false;
        const std::string tekst = linija.substr(mesto + 14);
        if (tekst == "pocetak") continue;
        int nit = -1;
        int red = -1;
        if (std::sscanf(tekst.c_str(), "nit %d red %d", &nit, &red) != 2 || nit < 0 || nit >= kNiti) return false;
        if (red != sledeci[static_cast<std::size_t>(nit)]++ || tekst != Tekst(nit, red)) return false;
        ++broj;
    }
    return broj == kNiti * kLinijaPoNiti;
}

}  // namespace

int main() {
    char sablon[] = "/tmp/kolvira-bench-log-XXXXXX";
    if (!mkdtemp(sablon)) return 1;
    const std::string folder = sablon;
    setenv("KOLVIRA_LOG_FOLDER", folder.c_str(), 1);
    setenv("KOLVIRA_CONFIG_FALLBACK", (folder + "/nema.json").c_str(), 1);
    std::filesystem::current_path(folder);

    const auto tekstovi = Tekstovi();
    const double logger = KrozLogger(tekstovi);
    const double obicno = ObicnoDodavanje(tekstovi, folder + "/obicno.txt");
    const std::string dnevni =
        folder + "/bench " + platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()) + ".log";
    const double spdlog = KrozSpdlog(tekstovi, folder + "/spdlog.log");
    const bool cele = SveLinijeCele(dnevni);
    const bool spdlogCele = SveLinijeCele(folder + "/spdlog.log");
    TLogWorker::UnistiInstancu();
    std::filesystem::remove_all(folder);

    std::printf("log handles, %d threads: %.0f lines/s\n", kNiti, logger);
    std::printf("spdlog, multi-threaded file sink, %d threads: %.0f lines/s\n", kNiti, spdlog);
    std::printf("plain appends, one open file: %.0f lines/s\n", obicno);
    std::printf("every line whole: %s (spdlog: %s)\n", cele ? "yes" : "NO", spdlogCele ? "yes" : "NO");
    if (!cele || !spdlogCele || obicno <= 0 || spdlog <= 0) return 1;
    std::printf("log-lines-spdlog ratio: %.3f\n", logger / spdlog);
    std::printf("log-lines ratio: %.3f\n", logger / obicno);
    return 0;
}
