#pragma once
// The verdicts of the central service on receipts sent before: its "/sinhro/provera"
// reply holds one member per receipt GUID, and each member becomes one row of the
// verdict update, in the members' order.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "json/value.h"

// A filled row: the receipt's GUID and its new send state, 1 (the service holds it)
// or -1 (refused, to be sent again).
struct Potvrda {
    std::string guid;
    int poslato = 0;
};

// Row n belongs to member n. A row stays empty for a member without a name, without a
// text or number value, answering "START" (still working) or "RED" (queued; both
// compared ignoring ASCII case, nothing trimmed, each logged as a debug line), or
// naming a GUID that the request did not ask about (pitani). An empty text accepts
// the receipt; any other text, or a number, refuses it.
std::vector<std::optional<Potvrda>> ObradiOdgovorProvere(const json::Object& odgovor,
                                                         const std::set<std::string>& pitani);
