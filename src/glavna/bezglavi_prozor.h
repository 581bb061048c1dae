#pragma once
// The window of a run without a display: nothing to draw, messages go to the central
// log instead of a box that nobody would dismiss, and a close goes straight to the
// controller's closing.
#include "glavna/prozor_forme.h"

class TGlavnaForma;

class BezglaviProzor final : public ProzorForme {
public:
    void Povezi(TGlavnaForma& forma) { forma_ = &forma; }

    void Osvezi(const StanjeForme&) override {}
    void Poruka(const std::string& tekst) override;
    void Zatvori() override;
    void Zavrsi() override;

private:
    TGlavnaForma* forma_ = nullptr;
};
