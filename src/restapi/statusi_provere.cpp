/*
 * Builds the "/sinhro/provera" request and walks its reply. Each member's value is reduced to a
 * status text, the two in-progress statuses are only logged, and every other member reaches the
 * reaction in member order.
 */
#include "restapi/statusi_provere.h"

#include "platform/text.h"
#include "services/logging.h"
#include "services/logging_level.h"

namespace restapi {

json::Object ZahtevProvera(const std::vector<std::string>& guidovi) {
    json::Array niz;
    for (const auto& guid : guidovi) niz.Add(guid);
    json::Object zahtev;
    zahtev.Add("Provera", std::move(niz));
    return zahtev;
}

bool TekstStatusa(const json::Value& vrednost, std::string& status) {
    if (vrednost.IsString()) {
        status = vrednost.AsString();
    } else if (vrednost.IsNumber()) {
        // A number keeps its literal text, so a reply value of 0 reaches the reaction as "0"
        // rather than as an empty acceptance.
        status = vrednost.AsNumberText();
    } else {
        return false;
    }
    return true;
}

bool JeStatus(const std::string& status, const char* naziv) { return platform::SameText(status, naziv); }

void ProcitajStatuse(const json::Object& odgovor,
                     const std::function<void(const std::string& guid, const std::string& status)>& reakcija) {
    for (const json::Member& clan : odgovor.Members()) {
        std::string status;
        // A null, boolean, array or object value has no status text, so its GUID gets neither a
        // log line nor a reaction.
        if (!TekstStatusa(clan.value, status)) continue;
        if (JeStatus(status, "START")) {
            Loguj("Server jos uvek radi za guid: " + clan.name, Debug);
        } else if (JeStatus(status, "RED")) {
            Loguj("Server drzi u redu guid: " + clan.name, Debug);
        } else {
            reakcija(clan.name, status);
        }
    }
}

}  // namespace restapi
