#pragma once
// Starts a program or script from a folder without waiting for it, with that folder as
// its working folder. Nothing is raised: the caller learns whether it started and, when
// not, why (platform/reached_program.h). Run as root, the file is reached once and
// started from what was reached: whatever another user changes on its path meanwhile,
// the file judged is the file that runs, and one that another user can change, itself
// or through a folder or link on its way, is not started. Run as another user, it is
// started by its path.
#include <functional>
#include <string>

struct IshodPokretanja {
    enum class Vrsta { Pokrenut, NemaFajla, NijeIzvrsan, TudjeMesto, Odbijen, NijePokrenut };
    Vrsta vrsta = Vrsta::Pokrenut;
    // NijePokrenut: the system's reason; TudjeMesto: the place another user can change;
    // Odbijen: the reason the look at the file gave.
    std::string greska;
    bool Pokrenut() const { return vrsta == Vrsta::Pokrenut; }
};

// pregled, when given, looks at the first bytes of the file about to start (at most
// 64 KiB; empty when they cannot be read) and gives the reason not to start it, or
// nothing.
IshodPokretanja PokreniAplikaciju(const std::string& folder, const std::string& fajl,
                                  const std::function<std::string(const std::string& pocetak)>& pregled = {});
