#pragma once
// The program's run, the same for the window and the headless form: the data modules
// in their creation order, the main window's controller, the start-up checks, the
// event loop until an orderly close, and the end of every task.
//
// Exit codes: 0 after an orderly close (also one that a second request to end cut
// short), 1 when a data module cannot be created, 3 when a start-up check refused to
// run or marked the program to close. The text of a code 1 or 3 goes to standard error
// as "pkolvira: " and the text, besides the log.
#include <functional>
#include <string>

#include "glavna/prozor_forme.h"
#include "platform/main_thread.h"

class TGlavnaForma;

// What the two forms bring.
struct OblikPrograma {
    platform::MainThread& glavna;  // installed
    ProzorForme& prozor;
    std::function<void(TGlavnaForma&)> povezi;  // the window learns its controller
    std::function<void()> pokazi;               // the window appears, after the start-up checks
    // An error that stopped or cut short the start-up, for the operator; it is logged
    // and written to standard error in any case.
    std::function<void(const std::string&)> prikaziGresku;
};

int IzvrsiProgram(const OblikPrograma& oblik);
