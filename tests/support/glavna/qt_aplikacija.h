#pragma once
// Qt for the window's tests: one application object per test program, on the offscreen
// platform (no display needed), made on first use by the test's main thread.
#include <chrono>
#include <functional>

class QApplication;

namespace glavna_test {

QApplication& QtAplikacija();

// Runs Qt's events on this thread until the condition holds; false when the time ran out.
bool ObradjujDok(const std::function<bool()>& uslov, std::chrono::milliseconds rok = std::chrono::seconds(15));

}  // namespace glavna_test
