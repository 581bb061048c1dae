#pragma once
// The receipts waiting to be sent, in the batch's order, as far as a run has read them:
// first a batch's rows, then, when the run needs more, every waiting receipt. Each
// receipt is handed out once a run, so reading further never repeats one.
#include <cstddef>
#include <functional>
#include <set>
#include <vector>

class RedCekanja {
public:
    // Adds, in their order, the receipts not yet known; doKraja: they reach the end of
    // the queue, so every waiting receipt is known.
    void Dodaj(const std::vector<int>& kljucevi, bool doKraja);
    // Up to broj receipts not yet handed out, in order; those preskoci names are passed
    // over, and count as handed out.
    std::vector<int> Uzmi(std::size_t broj, const std::function<bool(int)>& preskoci);
    bool Potpun() const { return potpun_; }
    const std::set<int>& Poznati() const { return poznati_; }

private:
    std::vector<int> redosled_;
    std::set<int> poznati_;
    std::size_t sledeci_ = 0;
    bool potpun_ = false;
};
