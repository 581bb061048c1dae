/*
 * Turns SIGINT and SIGTERM into ordinary function calls by blocking them and taking them with
 * sigwait on a detached thread, instead of in a signal handler. The listener and its thread share
 * a Stanje through shared_ptr. Its mutex keeps the destructor from clearing zahtev while the
 * thread is calling it.
 */
#include "glavna/signali.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

namespace {

sigset_t SignaliZaKraj() {
    sigset_t skup;
    sigemptyset(&skup);
    sigaddset(&skup, SIGINT);
    sigaddset(&skup, SIGTERM);
    return skup;
}

}  // namespace

struct SlusalacSignalaZaKraj::Stanje {
    std::mutex mutex;
    std::function<void()> zahtev;  // empty once the listener is gone
};

void BlokirajSignaleZaKraj() {
    const sigset_t skup = SignaliZaKraj();
    pthread_sigmask(SIG_BLOCK, &skup, nullptr);
}

SlusalacSignalaZaKraj::SlusalacSignalaZaKraj(std::function<void()> zahtev)
    : stanje_(std::make_shared<Stanje>()) {
    stanje_->zahtev = std::move(zahtev);
    // The thread holds its own shared_ptr copy, so Stanje outlives the listener.
    std::thread([stanje = stanje_] {
        const sigset_t skup = SignaliZaKraj();
        for (;;) {
            int signal = 0;
            // A failed wait simply waits again.
            if (sigwait(&skup, &signal) != 0) continue;
            const std::lock_guard<std::mutex> lock(stanje->mutex);
            if (!stanje->zahtev) continue;
            try {
                stanje->zahtev();
            } catch (...) {
                // The program is already ending; nothing is left to hand the request to.
            }
        }
    }).detach();
}

SlusalacSignalaZaKraj::~SlusalacSignalaZaKraj() {
    const std::lock_guard<std::mutex> lock(stanje_->mutex);
    stanje_->zahtev = nullptr;
}
