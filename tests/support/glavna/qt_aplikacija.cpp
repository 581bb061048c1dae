/*
 * Provides the one offscreen QApplication for the window tests and a loop that pumps Qt events
 * until a condition holds or the time runs out.
 */
#include "support/glavna/qt_aplikacija.h"

#include <stdlib.h>

#include <QApplication>
#include <thread>

namespace glavna_test {

// Kept for the life of the test program: Qt wants one application object, made once.
QApplication& QtAplikacija() {
    // The platform variable is set before construction, when Qt picks its platform; argc and argv
    // are static because QApplication needs them to outlive it.
    static QApplication* aplikacija = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int brojArgumenata = 1;
        static char ime[] = "glavna_qt_tests";
        static char* argumenti[] = {ime, nullptr};
        return new QApplication(brojArgumenata, argumenti);
    }();
    return *aplikacija;
}

bool ObradjujDok(const std::function<bool()>& uslov, std::chrono::milliseconds rok) {
    const auto kraj = std::chrono::steady_clock::now() + rok;
    while (!uslov()) {
        if (std::chrono::steady_clock::now() > kraj) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace glavna_test
