#pragma once
// The window's progress bar as the jobs move it. The jobs call it on the main thread
// (inside their synchronous callbacks); it changes the window's state and redraws.
#include "datamodules/progress_bar.h"

class TGlavnaForma;

class NapredakForme final : public ProgressBar {
public:
    explicit NapredakForme(TGlavnaForma& forma) : forma_(forma) {}
    NapredakForme(const NapredakForme&) = delete;
    NapredakForme& operator=(const NapredakForme&) = delete;

    void SetVisible(bool) override {}  // the bar is always shown
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    void Repaint() override {}  // every change is drawn at once

private:
    TGlavnaForma& forma_;
};
