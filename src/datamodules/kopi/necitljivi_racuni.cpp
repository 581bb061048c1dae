#include "datamodules/kopi/necitljivi_racuni.h"

#include <algorithm>

bool NecitljiviRacuni::Ceka(int idz, Trenutak sada) const {
    const auto racun = poslednjiPokusaj_.find(idz);
    return racun != poslednjiPokusaj_.end() && sada - racun->second < kPonovniPokusaj;
}

bool NecitljiviRacuni::Zapamti(int idz, Trenutak sada) {
    const auto [racun, nov] = poslednjiPokusaj_.insert_or_assign(idz, sada);
    return nov;
}

void NecitljiviRacuni::Zaboravi(int idz) { poslednjiPokusaj_.erase(idz); }

void NecitljiviRacuni::ZadrziMedju(const std::set<int>& cekaju) {
    std::erase_if(poslednjiPokusaj_, [&](const auto& racun) { return !cekaju.contains(racun.first); });
}

bool NecitljiviRacuni::SviMedju(const std::set<int>& medju) const {
    return std::all_of(poslednjiPokusaj_.begin(), poslednjiPokusaj_.end(),
                       [&](const auto& racun) { return medju.contains(racun.first); });
}
