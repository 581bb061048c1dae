/*
 * Runs a test script on a second thread while the calling thread runs the headless main loop, and
 * polls conditions against a deadline.
 */
#include "support/glavna/glavna_nit.h"

#include <thread>

namespace glavna_test {

void SaGlavnomNiti(const std::function<void(platform::HeadlessMainThread& glavna)>& skripta,
                   const std::function<void()>& naKraju) {
    platform::HeadlessMainThread glavna;
    platform::MainThread::Install(&glavna);
    // The script thread quits the loop when the script returns, which lets Run come back; join
    // then waits for that thread before naKraju runs.
    std::thread vozac([&] {
        skripta(glavna);
        glavna.Quit();
    });
    glavna.Run();
    vozac.join();
    if (naKraju) naKraju();
}

bool Sacekaj(const std::function<bool()>& uslov, std::chrono::milliseconds rok) {
    const auto kraj = std::chrono::steady_clock::now() + rok;
    while (!uslov()) {
        if (std::chrono::steady_clock::now() > kraj) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace glavna_test
