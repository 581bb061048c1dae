#pragma once
// What the broker client's tests share: a wait for a condition within a bound, and the
// shop's daily log that the client writes.
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "support/central_log.h"
#include "support/shop.h"

namespace zec_test {

template <class Uslov>
bool Sacekaj(Uslov uslov, std::chrono::seconds rok) {
    const auto kraj = std::chrono::steady_clock::now() + rok;
    while (!uslov()) {
        if (std::chrono::steady_clock::now() > kraj) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline test_support::CentralLog Log(const test_support::Shop& prodavnica) { return prodavnica.DailyLog("log"); }

// The whole log, for a failure's message.
inline std::string Zapis(const test_support::Shop& prodavnica) {
    std::string tekst;
    for (const std::string& linija : Log(prodavnica).Lines()) tekst += linija + "\n";
    return tekst;
}

// Waits for a log entry after the mark that contains the text.
inline bool SacekajLiniju(const test_support::Shop& prodavnica, const std::string& tekst, std::size_t oznaka,
                          std::chrono::seconds rok) {
    return Sacekaj([&] { return !Log(prodavnica).Containing(tekst, oznaka).empty(); }, rok);
}

}  // namespace zec_test
