#pragma once
// Starts a program or script from a folder without waiting for it. Nothing is raised:
// the caller learns whether it started and, when not, why.
#include <string>

struct IshodPokretanja {
    enum class Vrsta { Pokrenut, NemaFajla, NijeIzvrsan, NijePokrenut };
    Vrsta vrsta = Vrsta::Pokrenut;
    std::string greska;  // NijePokrenut: the system's reason
    bool Pokrenut() const { return vrsta == Vrsta::Pokrenut; }
};

IshodPokretanja PokreniAplikaciju(const std::string& folder, const std::string& fajl);
