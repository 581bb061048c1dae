#pragma once
// The bodies the fake receives, read the way the central service reads them: one
// decoding pass, members in the order sent, a repeated name kept every time it occurs.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fakes {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    // String: the text decoded once; number: its literal; boolean: "true" or "false".
    std::string text;
    // The value's JSON text exactly as received.
    std::string raw;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    bool Has(std::string_view name) const;
    // The first member of that name; throws std::out_of_range when there is none.
    const JsonValue& operator[](std::string_view name) const;
};

// The whole text must be one JSON value (blanks around it allowed); nullopt otherwise.
// A \u escape below 0x80 decodes to that byte, any other to its UTF-8 form.
std::optional<JsonValue> ParseJson(std::string_view text);
// The same check of the whole text, but of an object only its members' names are kept
// (their values stay empty): a day's insert body is megabytes deep and only its group
// names are asked for.
std::optional<JsonValue> ParseJsonMembers(std::string_view text);

}  // namespace fakes
