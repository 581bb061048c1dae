#pragma once
// A progress bar that remembers what was done to it, for the replication run to move.
#include <algorithm>
#include <string>
#include <vector>

#include "datamodules/progress_bar.h"

namespace sinhro_test {

class ZapisNapretka final : public ProgressBar {
public:
    void SetVisible(bool visible) override { vidljiv = visible; }
    void SetMaximum(int maximum) override { maksimumi.push_back(maximum); }
    void SetPosition(int position) override {
        pozicija = position;
        najvisa = std::max(najvisa, position);
        if (position == 0) ++vracanja;
    }
    int Position() const override { return pozicija; }
    void Repaint() override { ++iscrtavanja; }

    bool vidljiv = false;
    std::vector<int> maksimumi;
    int pozicija = -1;
    int najvisa = -1;
    int vracanja = 0;  // times set to 0, the set-up's included
    int iscrtavanja = 0;
};

}  // namespace sinhro_test
