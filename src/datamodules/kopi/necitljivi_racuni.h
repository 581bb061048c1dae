#pragma once
// The receipts of one kind that the copy found it cannot read, kept for the life of the
// process. Such a receipt stays unsent in the database as it was; here it only gives up
// its place in the batches to readable ones until it is due to be tried again, an hour
// after it was last tried. The program's start begins with none known, so each start
// tries every receipt.
//
// A read that ends the local connection is as a rule no fault of its receipts (the
// server restarted, the network dropped): it only counts, for each receipt it read, the
// runs in a row in which this happened. A receipt counted in two runs in a row is read
// on its own from then on, and when its own read ends the connection once more it is
// taken for unreadable like any other.
#include <chrono>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

class NecitljiviRacuni {
public:
    using Trenutak = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::hours kPonovniPokusaj{1};

    // True while idz was last found unreadable less than kPonovniPokusaj before sada.
    bool Ceka(int idz, Trenutak sada) const;
    // Notes idz as found unreadable at sada; true when it was not known before.
    bool Zapamti(int idz, Trenutak sada);
    // idz was read: it takes its place like any other receipt again.
    void Zaboravi(int idz);
    // A read of these receipts ended the local connection: one run in a row more for each.
    void VezaIzgubljena(const std::vector<int>& idzovi);
    // Reads of idz ended the local connection in two runs in a row or more, and no read
    // of it has succeeded since.
    bool GubiVezu(int idz) const;
    // Every receipt still waiting to be sent is in cekaju: the others went another way
    // (sent, deleted, no longer to be sent) and are forgotten.
    void ZadrziMedju(const std::set<int>& cekaju);
    // True when every receipt remembered is in medju.
    bool SviMedju(const std::set<int>& medju) const;
    std::size_t Broj() const { return poslednjiPokusaj_.size(); }

private:
    std::map<int, Trenutak> poslednjiPokusaj_;
    std::map<int, int> gubiciVeze_;  // runs in a row whose read of the receipt ended the connection
};
