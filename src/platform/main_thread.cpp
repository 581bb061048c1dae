/*
 * Keeps the installed MainThread in one atomic pointer that every thread reads.
 */
#include "platform/main_thread.h"

#include <atomic>
#include <stdexcept>

namespace platform {
namespace {

std::atomic<MainThread*> installed{nullptr};

}  // namespace

MainThread& MainThread::Current() {
    MainThread* main = installed.load();
    if (main == nullptr) throw std::logic_error("No main thread is installed");
    return *main;
}

void MainThread::Install(MainThread* main) { installed.store(main); }

// The pointer is cleared only while main is still the installed one, so a newer install survives.
void MainThread::Uninstall(MainThread* main) { installed.compare_exchange_strong(main, nullptr); }

}  // namespace platform
