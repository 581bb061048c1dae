/*
 * Checks for incoming requests: which types need an allowed sender, whether a broker user is on
 * the configured comma list, and whether a header may name a reply target.
 */
#include "paketi/zec/provera_zahteva.h"

#include "platform/text.h"
#include "services/helper.h"

bool TrazeDozvoljenogPosiljaoca(TipPoruke tip) {
    return tip == update || tip == uploadFiles || tip == uploadDb || tip == sinhroToggle;
}

bool DozvoljenPosiljalac(const std::string& korisnik) {
    if (korisnik.empty()) return false;
    const auto lista = THelper().CitajKonfig("zec", "posiljaoci", "confQV.json");
    if (!lista->DajUspeh()) return false;
    const std::string tekst = lista->DajVrednost();
    std::size_t pocetak = 0;
    for (;;) {
        const std::size_t zarez = tekst.find(',', pocetak);
        // With the list "ana, marko" and user "marko": "ana" fails, then " marko" is trimmed and
        // matches. With no comma left, the length wraps, so substr takes the rest.
        if (platform::Trim(tekst.substr(pocetak, zarez - pocetak)) == korisnik) return true;
        if (zarez == std::string::npos) return false;
        pocetak = zarez + 1;
    }
}

std::string BezbedanCilj(const TMapaZaglavlja& zaglavlja, const std::string& ime) {
    const auto nadjen = zaglavlja.find(ime);
    // A missing header, a value over 255 bytes, or one containing control bytes or DEL yields "".
    if (nadjen == zaglavlja.end() || nadjen->second.size() > 255) return "";
    for (const unsigned char c : nadjen->second)
        if (c < 0x20 || c == 0x7f) return "";
    return nadjen->second;
}
