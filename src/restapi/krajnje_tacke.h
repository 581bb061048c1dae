#pragma once
// The seven paths of the central synchronisation service and the POST of one request.
// Every request is one JSON object written in member order with repeated names kept,
// in the ANSI code page under the "utf-8" label; no extra header is ever set.
#include <chrono>
#include <optional>
#include <string>

#include "json/value.h"
#include "restapi/odgovor_servisa.h"
#include "services/helper.h"

namespace restapi {

inline constexpr const char* kInsert = "/sinhro/insert";
inline constexpr const char* kProvera = "/sinhro/provera";
inline constexpr const char* kPazarTotal = "/sinhro/pazarTotal";
inline constexpr const char* kBrisiPazar = "/sinhro/brisiPazar";
inline constexpr const char* kDohvati = "/sinhro/dohvati";
inline constexpr const char* kProveriKomitenta = "/sinhro/proveriKomitenta";
inline constexpr const char* kPib = "/sinhro/pib";

// POSTs the request to adresa + putanja. The request stays the caller's. rok: an overall
// deadline in place of the long one of every request (for a caller that must not wait).
OdgovorServisa Posalji(THelper& helper, const std::string& adresa, const std::string& putanja,
                       const json::Object& zahtev, std::optional<std::chrono::milliseconds> rok = std::nullopt);
// The same for a request written as text already (json::ObjectText).
OdgovorServisa PosaljiTelo(THelper& helper, const std::string& adresa, const std::string& putanja,
                           const std::string& telo);

// {"GUID": guid}: the request of "/sinhro/pazarTotal" and "/sinhro/brisiPazar".
json::Object ZahtevGuid(const std::string& guid);
// {"sk": sifraKomitenta}
json::Object ZahtevKomitent(int sifraKomitenta);
// {"pib": pib}
json::Object ZahtevPib(const std::string& pib);

}  // namespace restapi
