#pragma once
// The "key=value;" texts of the library: the connect text and the option strings that
// scripts hand to the built-in functions ("ClientLib=...;User=...; Password=...;
// Mode=Single", "OneAtATime;INACTIVE"). Keys are trimmed and match without regard to
// ASCII case; a value is trimmed, or enclosed in single quotes with a quote inside
// doubled; an entry without "=" is a flag.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ibescript {

struct Option {
    std::string key;
    std::string value;
    bool flag = false;  // written without "="
};

class Options {
public:
    explicit Options(std::string_view text);

    // The first entry of the key that has a value.
    std::optional<std::string> Value(std::string_view key) const;
    std::string ValueOr(std::string_view key, std::string fallback) const;
    bool HasFlag(std::string_view key) const;

    const std::vector<Option>& Entries() const { return entries_; }

private:
    std::vector<Option> entries_;
};

}  // namespace ibescript
