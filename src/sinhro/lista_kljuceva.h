#pragma once
// A condition over a list of receipts' keys, " IN (:K0, :K1, ...)", the keys bound and
// never written into the text. The server takes at most 1,500 values in one list.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace lista_kljuceva {

inline constexpr std::size_t kNajvise = 1000;

// " IN (:K0, ..., :K<broj-1>)", for 1 to kNajvise keys.
std::string Uslov(std::size_t broj);

// Binds kljucevi[i] to K<i>; upit is a db::Statement or a db::DataSet.
template <typename Upit>
void Vezi(Upit& upit, const std::vector<int>& kljucevi) {
    for (std::size_t i = 0; i < kljucevi.size(); ++i) upit.ParamByName("K" + std::to_string(i)).SetAsInteger(kljucevi[i]);
}

// Calls deo(keys) for each run of at most kNajvise of the keys, in order.
template <typename Deo>
void PoDelovima(const std::vector<int>& kljucevi, Deo deo) {
    for (std::size_t od = 0; od < kljucevi.size(); od += kNajvise)
        deo(std::vector<int>(kljucevi.begin() + static_cast<std::ptrdiff_t>(od),
                             kljucevi.begin() + static_cast<std::ptrdiff_t>(std::min(kljucevi.size(), od + kNajvise))));
}

}  // namespace lista_kljuceva
