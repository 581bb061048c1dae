/*
 * Ends the process at a deadline unless disarmed first. Pokreni starts one thread that waits on
 * the condition variable until the deadline. The destructor sets gotovo_ under the lock and joins,
 * so the waiting thread wakes and returns without exiting.
 */
#include "glavna/kraj_u_roku.h"

#include <utility>

#include "services/logging.h"
#include "services/logging_level.h"

KrajURoku::KrajURoku(std::chrono::milliseconds rok, std::function<void()> izlaz)
    : rok_(rok), izlaz_(std::move(izlaz)) {}

KrajURoku::~KrajURoku() {
    std::thread nit;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        gotovo_ = true;
        nit = std::move(nit_);
    }
    promena_.notify_all();
    if (nit.joinable()) nit.join();
}

void KrajURoku::Pokreni() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pokrenut_ || gotovo_) return;
    pokrenut_ = true;
    const auto rok = std::chrono::steady_clock::now() + rok_;
    nit_ = std::thread([this, rok] {
        std::unique_lock<std::mutex> cekanje(mutex_);
        // A false result means the deadline passed while gotovo_ was still false.
        if (!promena_.wait_until(cekanje, rok, [this] { return gotovo_; })) Izadji();
    });
}

void KrajURoku::PosloviZavrseni() {
    const std::lock_guard<std::mutex> lock(mutex_);
    posloviZavrseni_ = true;
}

void KrajURoku::IzadjiSada() {
    // The lock is never released, so the destructor cannot disarm and the timer thread cannot run
    // Izadji while this call is exiting.
    mutex_.lock();
    Izadji();
    std::_Exit(0);
}

// Under the lock, so that the line is written once and nothing disarms meanwhile.
void KrajURoku::Izadji() {
    if (!posloviZavrseni_) ::Loguj("Posao nije zavrsen, izlazim bez cekanja.", Info);
    izlaz_();
}
