/*
 * Fills a CentralState from one JSON object whose optional sections name the tables: three keyed
 * objects whose member values are stored as raw JSON, and a "dohvati" array of stock rows.
 * Sections are loaded in that order, so a failure leaves the earlier ones already set.
 */
#include "fakes/state_file.h"

#include <stdexcept>

namespace fakes {
namespace {

// An absent section is skipped, but one of the wrong kind throws.
const JsonValue* Part(const JsonValue& root, std::string_view name, JsonValue::Kind kind) {
    if (!root.Has(name)) return nullptr;
    const JsonValue& part = root[name];
    if (part.kind != kind) throw std::runtime_error("the state's \"" + std::string(name) + "\" has the wrong form");
    return &part;
}

}  // namespace

void LoadState(CentralState& state, const std::string& text) {
    const std::optional<JsonValue> root = ParseJson(text);
    if (!root || root->kind != JsonValue::Kind::Object) throw std::runtime_error("the state is not a JSON object");
    // Each member's name is its key and its raw JSON text the answer stored, through the setter
    // given.
    const auto table = [&](std::string_view name, void (CentralState::*set)(const std::string&, std::string)) {
        if (const JsonValue* part = Part(*root, name, JsonValue::Kind::Object))
            for (const auto& [key, value] : part->members) (state.*set)(key, value.raw);
    };
    table("provera", &CentralState::SetVerdict);
    table("pazarTotal", &CentralState::SetTotal);
    table("proveriKomitenta", &CentralState::SetCustomer);
    if (const JsonValue* rows = Part(*root, "dohvati", JsonValue::Kind::Array)) {
        for (const JsonValue& row : rows->items) {
            try {
                state.SetStock(row);
            } catch (const std::invalid_argument& e) {
                throw std::runtime_error(std::string("the state's \"dohvati\": ") + e.what());
            }
        }
    }
}

}  // namespace fakes
