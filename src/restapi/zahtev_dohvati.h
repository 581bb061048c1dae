#pragma once
// "/sinhro/dohvati": the service recalculates the shop's stock (AZURIRANJE_LAGERA_MP for
// the warehouse and year, and for the linked warehouse when there is one) and returns
// the stock rows asked for. Every leaf value of the request is a JSON text of digits.
#include <optional>
#include <vector>

#include "json/value.h"

namespace restapi {

// {"LAGER": ..., ["LAGERVEZANI": ...,] "LagerTLOK": {"TLOKACIJA": {"REDOVI": [...]}}},
// one element per article code, in the given order (repeats kept).
json::Object ZahtevDohvati(int magacin, std::optional<int> vezaniMagacin, int godina,
                           const std::vector<int>& sifreRobe);

}  // namespace restapi
