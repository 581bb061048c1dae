#pragma once
// "/sinhro/provera": which of the batches or receipts sent before the service holds.
// The reply has one member per GUID it reports on, its value the status text: "START"
// (still working on it) and "RED" (queued) change nothing, anything else goes to the
// caller's reaction ("" accepted, "NP" did not arrive, other texts the service's error).
#include <functional>
#include <string>
#include <vector>

#include "json/value.h"

namespace restapi {

// {"Provera": [guid, ...]} in the given order.
json::Object ZahtevProvera(const std::vector<std::string>& guidovi);

// The member's status text: a string's content or a number's literal; false for any
// other value, which leaves its GUID waiting.
bool TekstStatusa(const json::Value& vrednost, std::string& status);

// Status texts are compared ignoring the case of ASCII letters.
bool JeStatus(const std::string& status, const char* naziv);

// Goes through the reply's members in order: "START" and "RED" are logged at level 1
// ("Server jos uvek radi za guid: ", "Server drzi u redu guid: "), members without a
// status text are skipped, and every other member goes to reakcija(guid, status).
void ProcitajStatuse(const json::Object& odgovor,
                     const std::function<void(const std::string& guid, const std::string& status)>& reakcija);

}  // namespace restapi
