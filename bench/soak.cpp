// The headless program's resident memory over a long run of its automatic loop with no
// pause: the real pkolvira over a shop's fixture databases and the fake central
// service, 10,000 links of the loop (KOLVIRA_BENCH_LINKS), the first tenth of them (at
// most 1,000) a warm-up. Each link ends with the connection refresh and its "1.Attachment:" line, which is how
// the links are counted. The growth is the least-squares slope of the resident memory
// over the links after the warm-up; the last line is "soak growth: X kB per 1000 links".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "merenje.h"
#include "support/shop.h"
#include "support/shop_program.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory in kB, 0 once the process is gone.
long Rezidentna(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string linija; std::getline(status, linija);)
        if (linija.rfind("VmRSS:", 0) == 0) return std::atol(linija.c_str() + 6);
    return 0;
}

// Counts the links in the central log, reading only what was added since the last call.
class BrojacKarika {
public:
    explicit BrojacKarika(std::string putanja) : putanja_(std::move(putanja)) {}

    int Procitaj() {
        std::ifstream log(putanja_, std::ios::binary);
        log.seekg(procitano_);
        for (std::string linija; std::getline(log, linija);) {
            if (log.eof()) break;  // a line still being written is read whole next time
            procitano_ += static_cast<std::streamoff>(linija.size() + 1);
            if (linija.find(" - 1.Attachment: ") != std::string::npos) ++broj_;
        }
        return broj_;
    }

private:
    std::string putanja_;
    std::streamoff procitano_ = 0;
    int broj_ = 0;
};

struct Uzorak {
    double karika;
    double kb;
};

// Least-squares slope of memory over links, in kB per 1000 links.
double Nagib(const std::vector<Uzorak>& uzorci) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Uzorak& u : uzorci) {
        sx += u.karika;
        sy += u.kb;
        sxx += u.karika * u.karika;
        sxy += u.karika * u.kb;
    }
    const double n = static_cast<double>(uzorci.size());
    const double imenilac = n * sxx - sx * sx;
    return imenilac == 0 ? 0 : 1000.0 * (n * sxy - sx * sy) / imenilac;
}

}  // namespace

int main() {
    const int ukupno = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_LINKS", 10000);
    const int zagrevanje = std::min(1000, ukupno / 10);
    test_support::Shop prodavnica({.program = "pkolvira-soak-" + std::to_string(getpid())});
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(0, false, false, false);
    prodavnica.Local().RunSql("UPDATE JQ_FISKAL SET AUTO_SINHRO = -1, PERIOD_SLANJA_PODATAKA = 15;\n"
                              "UPDATE SYSTEM SET GODINA = 2025;");

    test_support::ShopProgram program(prodavnica, PKOLVIRA_PROGRAM, {"--headless"}, {}, std::chrono::hours(3));
    BrojacKarika brojac(prodavnica.Log().Path());
    std::vector<Uzorak> uzorci;
    int karike = 0;
    Clock::time_point pocetak{};
    const auto rok = Clock::now() + std::chrono::hours(3);
    while (karike < ukupno && Clock::now() < rok && !program.Ended()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const pid_t pid = program.Pid();
        if (pid < 0) continue;
        const long kb = Rezidentna(pid);
        karike = brojac.Procitaj();
        if (kb == 0 || karike < zagrevanje) continue;
        if (uzorci.empty()) pocetak = Clock::now();
        uzorci.push_back({static_cast<double>(karike), static_cast<double>(kb)});
    }
    const double trajanje = std::chrono::duration<double>(Clock::now() - pocetak).count();
    const platform::RunResult kraj = program.Stop();

    if (karike < ukupno || uzorci.size() < 2) {
        std::fprintf(stderr, "soak: the loop made %d of %d links (program %s)\n", karike, ukupno,
                     kraj.outcome == platform::RunResult::Outcome::Exited ? "exited" : "did not exit");
        return 1;
    }
    const int izmereno = karike - static_cast<int>(uzorci.front().karika);
    std::printf("links: %d after a warm-up of %d, %.1f links/s\n", izmereno, zagrevanje, izmereno / trajanje);
    std::printf("resident memory: %.0f kB after the warm-up, %.0f kB at the end\n", uzorci.front().kb,
                uzorci.back().kb);
    std::printf("program exit code: %d\n", kraj.exitCode);
    std::printf("soak growth: %.1f kB per 1000 links\n", Nagib(uzorci));
    return kraj.Succeeded() ? 0 : 1;
}
