/*
 * Assembles the "/sinhro/dohvati" request from stock-update descriptors built with OpisTabele and
 * a plain list of rows; every number is sent as its decimal text.
 */
#include "restapi/zahtev_dohvati.h"

#include <string>

#include "restapi/opis_tabele.h"

namespace restapi {
namespace {

// Builds a descriptor with only a PRE procedure call and no rows; for example, magacin 12 passes
// the parameter MG as the text "12".
json::Object Lager(int magacin, int godina) {
    return OpisTabele()
        .Pre(Pre().Procedura("AZURIRANJE_LAGERA_MP",
                             {{"MG", std::to_string(magacin)}, {"GODINA", std::to_string(godina)}}))
        .Objekat();
}

}  // namespace

json::Object ZahtevDohvati(int magacin, std::optional<int> vezaniMagacin, int godina,
                           const std::vector<int>& sifreRobe) {
    json::Object zahtev;
    zahtev.Add("LAGER", Lager(magacin, godina));
    if (vezaniMagacin) zahtev.Add("LAGERVEZANI", Lager(*vezaniMagacin, godina));
    json::Array redovi;
    for (const int sifra : sifreRobe) {
        json::Object red;
        red.Add("SIFRA_MAGACINA", std::to_string(magacin));
        red.Add("SIFRA_ROBE", std::to_string(sifra));
        red.Add("GODINA", std::to_string(godina));
        redovi.Add(std::move(red));
    }
    // The rows sit two levels deep: "LagerTLOK" holds "TLOKACIJA", whose only member is "REDOVI".
    // An empty sifreRobe still sends an empty array.
    zahtev.Add("LagerTLOK", json::Object().Add("TLOKACIJA", json::Object().Add("REDOVI", std::move(redovi))));
    return zahtev;
}

}  // namespace restapi
