/*
 * Remembers, per receipt id, when it was last found unreadable and how many runs in a row its read
 * ended the local connection, in two separate maps. Zapamti only sets the time and VezaIzgubljena
 * only raises the count; Zaboravi and ZadrziMedju clear both maps.
 */
#include "datamodules/kopi/necitljivi_racuni.h"

#include <algorithm>

bool NecitljiviRacuni::Ceka(int idz, Trenutak sada) const {
    const auto racun = poslednjiPokusaj_.find(idz);
    // The test is strict: a receipt last tried at 10:00 still waits at 10:59 and is due again at
    // 11:00.
    return racun != poslednjiPokusaj_.end() && sada - racun->second < kPonovniPokusaj;
}

bool NecitljiviRacuni::Zapamti(int idz, Trenutak sada) {
    // A known receipt gets its time moved forward too, so each failed retry starts its hour again.
    const auto [racun, nov] = poslednjiPokusaj_.insert_or_assign(idz, sada);
    return nov;
}

void NecitljiviRacuni::Zaboravi(int idz) {
    poslednjiPokusaj_.erase(idz);
    gubiciVeze_.erase(idz);
}

void NecitljiviRacuni::VezaIzgubljena(const std::vector<int>& idzovi) {
    for (const int idz : idzovi) ++gubiciVeze_[idz];
}

bool NecitljiviRacuni::GubiVezu(int idz) const {
    const auto racun = gubiciVeze_.find(idz);
    // The first VezaIzgubljena naming a receipt makes its count 1; a second call makes it 2, and
    // from then on this is true.
    return racun != gubiciVeze_.end() && racun->second >= 2;
}

void NecitljiviRacuni::ZadrziMedju(const std::set<int>& cekaju) {
    const auto neceka = [&](const auto& racun) { return !cekaju.contains(racun.first); };
    std::erase_if(poslednjiPokusaj_, neceka);
    std::erase_if(gubiciVeze_, neceka);
}

bool NecitljiviRacuni::SviMedju(const std::set<int>& medju) const {
    return std::all_of(poslednjiPokusaj_.begin(), poslednjiPokusaj_.end(),
                       [&](const auto& racun) { return medju.contains(racun.first); });
}
