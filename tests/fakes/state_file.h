#pragma once
// The state tables of the fake as one JSON file, every part optional:
//   {"provera":          {"<GUID>": <verdict>, ...},
//    "pazarTotal":       {"<GUID>": <total>, ...},
//    "proveriKomitenta": {"<code>": <verdict>, ...},
//    "dohvati":          [{"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 7, "GODINA": 2025, ...}, ...]}
// Each value is answered exactly as written in the file.
#include <string>

#include "fakes/central_state.h"

namespace fakes {

// Throws std::runtime_error when the text is not such an object.
void LoadState(CentralState& state, const std::string& text);

}  // namespace fakes
