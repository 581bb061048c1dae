/*
 * Holds the client's single shared state and its helpers. A supervision run starts through
 * PokreniNadzor on a pool task; its pause and passes end early through nadzorPromena once
 * zaustavljen is set. aktivnihProvera counts these runs so Zaustavi can wait for them.
 */
#include "paketi/zec/zec_stanje.h"

#include <exception>

#include "paketi/zec/zec.h"
#include "platform/caught_error.h"
#include "platform/last_resort.h"
#include "platform/task_pool.h"
#include "services/logger.h"

namespace zec {

Stanje& S() {
    // Allocated once and never freed, so it outlives static destruction.
    static Stanje* stanje = new Stanje;
    return *stanje;
}

void Zapisi(const std::string& tekst, int nivo) { TLogger().Zapisi(tekst, nivo, ""); }

namespace {

platform::TaskPool& Bazen() {
    static platform::TaskPool* bazen = new platform::TaskPool;
    return *bazen;
}

}  // namespace

void PokreniNadzor(std::chrono::milliseconds pauza) {
    Stanje& s = S();
    {
        const std::lock_guard<std::mutex> lock(s.nadzorMutex);
        ++s.aktivnihProvera;
    }
    // Runs after the task or, when the pool refuses it, at once. Either way the count Zaustavi
    // waits on returns to zero.
    const auto kraj = [&s] {
        const std::lock_guard<std::mutex> lock(s.nadzorMutex);
        --s.aktivnihProvera;
        s.nadzorPromena.notify_all();
    };
    const bool primljen = Bazen().Run([pauza, kraj] {
        platform::RunGuarded("ProveraStanja", [pauza] {
            // A pause cut short by a stop skips the run entirely.
            if (!PauzaDoStopa(pauza)) TZec::ProveraStanja();
        });
        kraj();
    });
    if (!primljen) kraj();
}

bool PauzaDoStopa(std::chrono::milliseconds trajanje) {
    Stanje& s = S();
    std::unique_lock<std::mutex> lock(s.nadzorMutex);
    return s.nadzorPromena.wait_for(lock, trajanje, [&s] { return s.zaustavljen.load(); });
}

void UPovratnomPozivu(const char* gde, const std::function<void()>& telo) noexcept {
    try {
        telo();
    } catch (...) {
        try {
            Zapisi(std::string(gde) + ": " + platform::DescribeCurrentError().TextOr("unknown error"), 3);
        } catch (...) {
        }
    }
}

}  // namespace zec
