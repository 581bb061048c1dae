#pragma once
// What the fake central service knows and answers from: tables that a test (or a state
// file) fills, looked up by what each request asks. Values are kept as the raw JSON
// text to answer with, so that a test can hand back a string, a number, null or
// anything else. The fake never carries out the directives of an upsert request.
//
//   "/sinhro/insert"           holds the batch of each group (its name up to a "~"); {}
//   "/sinhro/provera"          one member per asked GUID that has a verdict; a GUID it
//                              holds without a verdict is left out (still at work), one
//                              it holds nothing for is answered "NP"
//   "/sinhro/pazarTotal"       {"pazar": total} when the GUID has one, else {}
//   (a verdict or total set for the GUID "*" answers for every GUID without its own)
//   "/sinhro/brisiPazar"       records the GUID as deleted and holds it no more; {}
//   "/sinhro/proveriKomitenta" {"rezultat": verdict}; "" (accepted) unless set
//   "/sinhro/dohvati"          {"redovi": [the stock rows asked for, once each]}
//   "/sinhro/pib"              {"result": the pib asked about}
//   anything else              {}
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/json_tree.h"

namespace fakes {

class CentralState {
public:
    void SetVerdict(const std::string& guid, std::string rawJson);
    void SetTotal(const std::string& guid, std::string rawJson);
    void SetCustomer(const std::string& code, std::string rawJson);
    // The row's SIFRA_MAGACINA, SIFRA_ROBE and GODINA (numbers or texts) are its key.
    void SetStock(const JsonValue& row);
    // As if an earlier "/sinhro/insert" had brought a batch or receipt of that GUID.
    void Hold(const std::string& guid);
    void Clear();

    std::vector<std::string> DeletedGuids() const;
    // The GUIDs it holds now, in order.
    std::vector<std::string> HeldGuids() const;

    // The reply body for a request; nullopt when the body is not the JSON the path takes.
    std::optional<std::string> Answer(const std::string& path, const std::string& body);

private:
    using StockKey = std::tuple<std::string, std::string, std::string>;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> verdicts_;
    std::map<std::string, std::string> totals_;
    std::map<std::string, std::string> customers_;
    std::map<StockKey, std::string> stock_;
    std::vector<std::string> deleted_;
    std::set<std::string> held_;
};

// A JSON string holding the bytes as they are, with the escapes JSON requires.
std::string JsonString(const std::string& bytes);

}  // namespace fakes
