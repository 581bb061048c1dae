#pragma once
// The test's own thread serves as the main thread while a script runs on another and
// drives the controller; the event loop ends when the script does. naKraju runs on the
// test's thread after the loop has ended and before the main thread goes away (the
// place to wait for the controller's tasks).
#include <chrono>
#include <functional>

#include "platform/headless_main_thread.h"

namespace glavna_test {

void SaGlavnomNiti(const std::function<void(platform::HeadlessMainThread& glavna)>& skripta,
                   const std::function<void()>& naKraju = {});

// Polls until the condition holds; false when the time ran out.
bool Sacekaj(const std::function<bool()>& uslov, std::chrono::milliseconds rok = std::chrono::seconds(15));

}  // namespace glavna_test
