/*
 * Posts requests through the helper and wraps each reply as an OdgovorServisa. The builders make
 * the one-member request objects.
 */
#include "restapi/krajnje_tacke.h"

#include <memory>

namespace restapi {
namespace {

OdgovorServisa Odgovor(const TRezultat<json::Object*>& rezultat) {
    if (!rezultat->DajUspeh()) return OdgovorServisa(false, nullptr, rezultat->DajPoruku());
    // The result's raw object pointer is put into a unique_ptr, so the response owns and frees it.
    // A failure carries no object.
    return OdgovorServisa(true, std::unique_ptr<json::Object>(rezultat->DajVrednost()), std::string());
}

}  // namespace

OdgovorServisa Posalji(THelper& helper, const std::string& adresa, const std::string& putanja,
                       const json::Object& zahtev, std::optional<std::chrono::milliseconds> rok) {
    // Only the request's address is passed, so the caller keeps it.
    return Odgovor(helper.PosaljiZahtev(adresa, putanja, &zahtev, {}, rok));
}

OdgovorServisa PosaljiTelo(THelper& helper, const std::string& adresa, const std::string& putanja,
                           const std::string& telo) {
    return Odgovor(helper.PosaljiTelo(adresa, putanja, telo, {}));
}

json::Object ZahtevGuid(const std::string& guid) {
    json::Object zahtev;
    zahtev.Add("GUID", guid);
    return zahtev;
}

json::Object ZahtevKomitent(int sifraKomitenta) {
    json::Object zahtev;
    zahtev.Add("sk", sifraKomitenta);
    return zahtev;
}

json::Object ZahtevPib(const std::string& pib) {
    json::Object zahtev;
    zahtev.Add("pib", pib);
    return zahtev;
}

}  // namespace restapi
