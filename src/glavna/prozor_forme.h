#pragma once
// What the controller asks of the window that shows it: the Qt window, or the
// headless stand-in that logs. All calls come on the main thread.
#include <string>

#include "glavna/stanje_forme.h"

class ProzorForme {
public:
    virtual ~ProzorForme() = default;

    // Draw the controls as the state says.
    virtual void Osvezi(const StanjeForme& stanje) = 0;
    // A message for the operator: a modal box in the window, a log line headless.
    virtual void Poruka(const std::string& tekst) = 0;
    // Ask the window to close; the close comes back to TGlavnaForma::FormClose.
    virtual void Zatvori() = 0;
    // End the application's event loop (an accepted close).
    virtual void Zavrsi() = 0;
};
