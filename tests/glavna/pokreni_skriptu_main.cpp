// Starts the restart script of the folder that its one argument names, as the program's
// watchdog does, and prints the line the watchdog would log: an empty one when the
// script started. A process of its own, so that a test can trace it.
#include <iostream>

#include "services/skripta_za_restart.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pokreni-skriptu <folder>\n";
        return 2;
    }
    std::cout << PokreniSkriptuZaRestart(argv[1], "WATCHDOG ") << std::endl;
    return 0;
}
