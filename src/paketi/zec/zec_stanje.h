#pragma once
// The broker client's shared state and the helpers of its own files.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "paketi/zec/dll_wrapper.h"
#include "services/comp_info.h"

namespace zec {

struct Stanje {
    std::mutex mutex;  // guards the members up to the flags
    std::shared_ptr<DllWrapper> wrapper;
    std::string server, vrsta;
    int port = 0;
    // The caller's after-connection callback and connection parameter. They belong to
    // the client, not to a binding, so that an attempt that breaks off loses neither.
    std::function<void()> posleKonekcije;
    int parametar = 1;
    TCompInfo infoRacunara;
    bool infoUcitan = false;  // read successfully; until then every attempt reads it

    std::atomic<bool> zaustavljen{false};
    // The program's stop has begun: no request is taken and no connection is made any
    // more. Set under obradaMutex, with the count of the requests taken.
    std::atomic<bool> prijemZaustavljen{false};
    std::atomic<bool> konekcijaUToku{false};
    std::atomic<bool> greskaKonekcije{false};
    // The latest attempt broke off before it connected (settings, bridge or identity):
    // the broker it knows is none or an old one, so the next one is made without a probe.
    std::atomic<bool> prekinutPreKonekcije{false};

    // The requests whose handling has begun and not yet ended; the consume request is
    // made under the same lock, so that none is made once the taking has stopped.
    std::mutex obradaMutex;
    std::condition_variable obradaPromena;
    int uObradi = 0;

    // Supervision runs alive; their pauses end early at a stop.
    std::mutex nadzorMutex;
    std::condition_variable nadzorPromena;
    int aktivnihProvera = 0;
};

// Never destroyed: bridge threads may still read it while the process ends.
Stanje& S();

// One line through a log handle of the current log worker, into the shared daily file.
void Zapisi(const std::string& tekst, int nivo);

// Starts one supervision run on the client's pool, after the pause.
void PokreniNadzor(std::chrono::milliseconds pauza);
// Waits up to the time given, ending early when the client stops; true when stopped.
bool PauzaDoStopa(std::chrono::milliseconds trajanje);

// A bridge callback's body: an error stops here with a level-3 line.
void UPovratnomPozivu(const char* gde, const std::function<void()>& telo) noexcept;

}  // namespace zec
