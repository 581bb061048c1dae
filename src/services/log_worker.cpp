/*
 * Writes log lines into daily files named by a base name under the log folder. DajInstancu creates
 * the worker lazily with its minimum level from confQV.json; Zapisi filters by that level, then
 * under one shared write lock takes the time prefix and day from DnevniFajlovi and appends the
 * line, retrying on failure. When an append reports a newly created file, a detached thread
 * archives older logs, with an atomic flag allowing one run at a time. The shared state lives in a
 * heap object that is never freed.
 */
#include "services/log_worker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/places.h"
#include "services/arhiva_logova.h"
#include "services/dnevni_fajlovi.h"
#include "services/helper.h"

namespace {

// Shared by every worker instance and never destroyed, so that threads still logging
// while the process ends meet live objects.
struct Zajednicko {
    std::mutex kreiranje;
    std::mutex pisanje;
    std::atomic<bool> arhiviranjeUToku{false};
    std::shared_ptr<TLogWorker> tekuci;
    DnevniFajlovi fajlovi;  // under `pisanje`
};

Zajednicko& Deljeno() {
    static auto* deljeno = new Zajednicko;
    return *deljeno;
}

// Missing or unreadable config gives 3, so only Critical lines pass. "Debug", "Info" and
// "Critical" map to 1, 2 and 3, matched exactly; any other text, "debug" included, gives 0, which
// passes every level since Zapisi drops only nivo below the minimum.
int ProcitajMinimalniNivo() {
    try {
        THelper helper;
        const auto rezultat = helper.CitajKonfig("konfiguracija", "logNivo", "confQV.json");
        if (!rezultat->DajUspeh()) return 3;
        const std::string nivo = rezultat->DajVrednost();
        if (nivo == "Debug") return 1;
        if (nivo == "Info") return 2;
        if (nivo == "Critical") return 3;
        return 0;
    } catch (...) {
        return 3;
    }
}

// A level outside 1 to 3 is written with an empty name after the prefix.
const char* NazivNivoa(int nivo) {
    switch (nivo) {
        case 1: return "Debug";
        case 2: return "Info";
        case 3: return "Critical";
        default: return "";
    }
}

// The part after the last "/" without its last extension; "" gives "log".
std::string OsnovnoIme(const std::string& fajl) {
    if (fajl.empty()) return "log";
    const auto kosa = fajl.find_last_of('/');
    // For example "logs/app.v1.txt" gives "app.v1", and ".hidden" gives "".
    std::string ime = kosa == std::string::npos ? fajl : fajl.substr(kosa + 1);
    const auto tacka = ime.find_last_of('.');
    if (tacka != std::string::npos) ime.erase(tacka);
    return ime;
}

void PokreniArhiviranje(const std::string& logFolder, const std::string& danas) {
    auto& deljeno = Deljeno();
    // exchange returns the earlier value, so when a run is already going this call does nothing;
    // the flag is cleared by the thread when it ends, or below when the thread cannot be created.
    if (deljeno.arhiviranjeUToku.exchange(true)) return;
    try {
        // The thread owns copies of the folder, day and settings, with the settings taken at
        // launch, so it outlives the caller's strings.
        std::thread([logFolder, danas, podesavanja = PodrazumevanaArhiva()] {
            ArhivirajStareLogove(logFolder, danas, podesavanja);
            Deljeno().arhiviranjeUToku = false;
        }).detach();
    } catch (...) {
        deljeno.arhiviranjeUToku = false;
    }
}

}  // namespace

std::shared_ptr<TLogWorker> TLogWorker::DajInstancu() {
    auto& deljeno = Deljeno();
    std::lock_guard lock(deljeno.kreiranje);
    // Created under the kreiranje mutex, so two first callers share one worker. The level is read
    // once per worker, so a changed logNivo applies only after UnistiInstancu and a fresh
    // DajInstancu.
    if (!deljeno.tekuci)
        deljeno.tekuci =
            std::make_shared<TLogWorker>(ProcitajMinimalniNivo(), platform::Where(platform::Place::LogFolder));
    return deljeno.tekuci;
}

void TLogWorker::UnistiInstancu() {
    auto& deljeno = Deljeno();
    // stari is declared before the lock and so destroyed after it: a worker whose last handle was
    // the shared one is destroyed after the mutex is released.
    std::shared_ptr<TLogWorker> stari;
    std::lock_guard lock(deljeno.kreiranje);
    // The worker itself goes when its last handle does; this only stops handing it out.
    stari.swap(deljeno.tekuci);
}

bool TLogWorker::ArhiviranjeUToku() { return Deljeno().arhiviranjeUToku; }

TLogWorker::TLogWorker(int minimalniNivo, std::string logFolder)
    : minimalniNivo_(minimalniNivo), logFolder_(std::move(logFolder)) {}

void TLogWorker::Zapisi(const std::string& tekst, int nivo, const std::string& fajl) const {
    // Filtering comes first, so dropped lines cost no formatting, locking or file work.
    if (nivo < minimalniNivo_) return;
    std::string linija;
    std::string danas;
    bool napravljen = false;
    try {
        const std::string osnovno = OsnovnoIme(fajl);
        auto& deljeno = Deljeno();
        std::lock_guard lock(deljeno.pisanje);
        // One clock reading under the lock keeps each file's lines in order and no line
        // dated before a day whose files were already handed to the archiver.
        const auto& vreme =
            deljeno.fajlovi.VremeZa(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
        danas = vreme.danas;
        linija.reserve(vreme.prefiks.size() + tekst.size() + 16);
        linija.append(vreme.prefiks).append(NazivNivoa(nivo)).append(" - ").append(tekst).append("\n");
        const std::string putanja = logFolder_ + "/" + osnovno + " " + danas + ".log";

        std::size_t upisano = 0;
        // At most three attempts, 500 ms apart, all while holding the write lock, so other
        // threads' lines wait up to about a second; upisano and napravljen carry over between
        // attempts.
        bool upisan = deljeno.fajlovi.Dodaj(logFolder_, putanja, linija, upisano, napravljen);
        for (int ponovo = 0; !upisan && ponovo < 2; ++ponovo) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            upisan = deljeno.fajlovi.Dodaj(logFolder_, putanja, linija, upisano, napravljen);
        }
        // linija already ends in a newline, so none is added here.
        if (!upisan) std::fprintf(stderr, "log line not written to %s: %s", putanja.c_str(), linija.c_str());
    } catch (...) {
        if (!linija.empty()) std::fprintf(stderr, "log line not written: %s", linija.c_str());
    }
    // Archiving starts after the lock is released, only when an append reported creating a file,
    // using the day of that write.
    if (napravljen) PokreniArhiviranje(logFolder_, danas);
}
