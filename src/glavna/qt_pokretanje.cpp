#include <QApplication>
#include <QMessageBox>

#include "glavna/izvrsi_program.h"
#include "glavna/pokretanje.h"
#include "glavna/qt_main_thread.h"
#include "glavna/qt_prozor.h"
#include "glavna/stanje_forme.h"
#include "platform/code_page.h"

int PokreniSaProzorom(char* program) {
    // Qt sees only the program's name: the first argument is the base folder, and no
    // folder name should ever be read as one of Qt's own options.
    int brojArgumenata = 1;
    char* argumenti[] = {program, nullptr};
    // A display that names no reachable server must not end the program: Qt then falls
    // back to its offscreen platform, where the program runs as it does headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
    QApplication aplikacija(brojArgumenata, argumenti);
    // The window lives in the tray; only an accepted close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtMainThread glavna;
    platform::MainThread::Install(&glavna);
    QtProzor prozor;
    return IzvrsiProgram({glavna, prozor, [&prozor](TGlavnaForma& forma) { prozor.Povezi(forma); },
                          [&prozor] { prozor.Pokazi(); },
                          [](const std::string& tekst) {
                              // Already in the log and on standard error; offscreen, nobody
                              // could dismiss a box.
                              if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
                              QMessageBox::critical(nullptr, StanjeForme::kNaslov,
                                                    QString::fromStdString(platform::AnsiToUtf8(tekst)));
                          }});
}
