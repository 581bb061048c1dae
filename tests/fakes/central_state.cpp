/*
 * Answers the fake central service's requests from tables that tests or a state file fill, with
 * every read and write under the one mutex. Setters overwrite the entry for a key; Answer parses
 * the body once, then builds the reply by joining stored raw JSON texts, so stored values reach
 * the client byte for byte. The held set links the paths: an insert adds GUIDs, brisiPazar removes
 * them, and provera leaves out a held GUID that has no verdict.
 */
#include "fakes/central_state.h"

#include <set>
#include <stdexcept>

namespace fakes {
namespace {

// Null for a non-object or a missing name, so callers can chain lookups without checking kinds;
// with a repeated name it yields the first.
const JsonValue* Member(const JsonValue& object, std::string_view name) {
    if (object.kind != JsonValue::Kind::Object || !object.Has(name)) return nullptr;
    return &object[name];
}

// Uses the value's text, so a number and a string with the same characters make the same key part
// (GODINA 7 and "7" match). The invalid_argument is what LoadState rewraps with the section's
// name.
std::string KeyText(const JsonValue& row, std::string_view name) {
    const JsonValue* value = Member(row, name);
    if (value == nullptr) throw std::invalid_argument("a stock row needs " + std::string(name));
    return value->text;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 0x20) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0F];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void CentralState::SetVerdict(const std::string& guid, std::string rawJson) {
    std::lock_guard lock(mutex_);
    verdicts_[guid] = std::move(rawJson);
}

void CentralState::SetTotal(const std::string& guid, std::string rawJson) {
    std::lock_guard lock(mutex_);
    totals_[guid] = std::move(rawJson);
}

void CentralState::SetCustomer(const std::string& code, std::string rawJson) {
    std::lock_guard lock(mutex_);
    customers_[code] = std::move(rawJson);
}

// The key is read before locking, so a row missing a key part throws and leaves the table
// unchanged; a row with an existing key replaces the old one.
void CentralState::SetStock(const JsonValue& row) {
    StockKey key{KeyText(row, "SIFRA_MAGACINA"), KeyText(row, "SIFRA_ROBE"), KeyText(row, "GODINA")};
    std::lock_guard lock(mutex_);
    stock_[key] = row.raw;
}

void CentralState::Hold(const std::string& guid) {
    std::lock_guard lock(mutex_);
    held_.insert(guid);
}

void CentralState::Clear() {
    std::lock_guard lock(mutex_);
    held_.clear();
    verdicts_.clear();
    totals_.clear();
    customers_.clear();
    stock_.clear();
    deleted_.clear();
}

std::vector<std::string> CentralState::DeletedGuids() const {
    std::lock_guard lock(mutex_);
    return deleted_;
}

// The set is ordered, so the GUIDs come back sorted by byte value.
std::vector<std::string> CentralState::HeldGuids() const {
    std::lock_guard lock(mutex_);
    return {held_.begin(), held_.end()};
}

namespace {

// The GUID's own entry, else the one for every GUID ("*"), else none.
const std::string* ForGuid(const std::map<std::string, std::string>& table, const std::string& guid) {
    // An exact GUID entry wins over "*".
    auto entry = table.find(guid);
    if (entry == table.end()) entry = table.find("*");
    return entry == table.end() ? nullptr : &entry->second;
}

}  // namespace

std::optional<std::string> CentralState::Answer(const std::string& path, const std::string& body) {
    const bool insert = path == "/sinhro/insert";
    // An insert body is read only down to its group names, since nothing below them is used; an
    // invalid body or one that is not an object gets nullopt before the lock is taken.
    const std::optional<JsonValue> request = insert ? ParseJsonMembers(body) : ParseJson(body);
    if (!request || request->kind != JsonValue::Kind::Object) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Each group name up to its first "~" is held, the whole name when it has none; "abc~2izvod"
    // holds "abc", and repeated groups collapse in the set.
    if (insert) {
        // A sales batch names its groups "<GUID>~<n>" and "<GUID>~<n>izvod", a receipt
        // copy each group by its receipt's GUID.
        for (const auto& [group, tables] : request->members) held_.insert(group.substr(0, group.find('~')));
        return "{}";
    }
    if (path == "/sinhro/provera") {
        const JsonValue* asked = Member(*request, "Provera");
        if (asked == nullptr || asked->kind != JsonValue::Kind::Array) return std::nullopt;
        static const std::string kNotArrived = "\"NP\"";
        std::string reply;
        // The reply key is re-escaped from the decoded text, and a repeated GUID gives a repeated
        // member. Example: asked ["a","b"], a with verdict true, b held without one: {"a":true}.
        for (const JsonValue& guid : asked->items) {
            const std::string* verdict = ForGuid(verdicts_, guid.text);
            if (verdict == nullptr && held_.count(guid.text) > 0) continue;
            reply += (reply.empty() ? "" : ",") + JsonString(guid.text) + ":" + (verdict ? *verdict : kNotArrived);
        }
        return "{" + reply + "}";
    }
    if (path == "/sinhro/pazarTotal" || path == "/sinhro/brisiPazar") {
        const JsonValue* guid = Member(*request, "GUID");
        if (guid == nullptr) return std::nullopt;
        // Every delete is recorded in arrival order, repeats included.
        if (path == "/sinhro/brisiPazar") {
            deleted_.push_back(guid->text);
            held_.erase(guid->text);
            return "{}";
        }
        const std::string* total = ForGuid(totals_, guid->text);
        // The total goes in as its raw JSON, so a stored 12.5 answers {"pazar":12.5}.
        return total == nullptr ? "{}" : "{\"pazar\":" + *total + "}";
    }
    if (path == "/sinhro/proveriKomitenta") {
        const JsonValue* code = Member(*request, "sk");
        if (code == nullptr) return std::nullopt;
        const auto verdict = customers_.find(code->text);
        // Customers have no "*" fallback; an unset code answers the empty string.
        return "{\"rezultat\":" + (verdict == customers_.end() ? std::string("\"\"") : verdict->second) + "}";
    }
    if (path == "/sinhro/dohvati") {
        const JsonValue* tlok = Member(*request, "LagerTLOK");
        const JsonValue* tabela = tlok ? Member(*tlok, "TLOKACIJA") : nullptr;
        const JsonValue* asked = tabela ? Member(*tabela, "REDOVI") : nullptr;
        if (asked == nullptr || asked->kind != JsonValue::Kind::Array) return std::nullopt;
        // given makes a row that is asked for twice appear once; unknown keys are skipped, but an
        // item lacking any key part fails the whole request, which is checked here before KeyText
        // could throw.
        std::set<StockKey> given;
        std::string rows;
        for (const JsonValue& item : asked->items) {
            if (!Member(item, "SIFRA_MAGACINA") || !Member(item, "SIFRA_ROBE") || !Member(item, "GODINA"))
                return std::nullopt;
            const StockKey key{KeyText(item, "SIFRA_MAGACINA"), KeyText(item, "SIFRA_ROBE"), KeyText(item, "GODINA")};
            const auto row = stock_.find(key);
            if (row == stock_.end() || !given.insert(key).second) continue;
            rows += (rows.empty() ? "" : ",") + row->second;
        }
        return "{\"redovi\":[" + rows + "]}";
    }
    if (path == "/sinhro/pib") {
        const JsonValue* pib = Member(*request, "pib");
        // Echoes the pib's raw text, so {"pib":"123"} answers {"result":"123"}.
        return pib == nullptr ? "{}" : "{\"result\":" + pib->raw + "}";
    }
    return "{}";
}

}  // namespace fakes
