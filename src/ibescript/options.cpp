/*
 * Parses 'key=value;' text into an ordered list of options, where a piece without '=' is a flag.
 * Value looks only at valued options and HasFlag only at flags, each taking the first key that
 * matches in any letter case.
 */
#include "ibescript/options.h"

#include "platform/text.h"

namespace ibescript {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

Options::Options(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t keyEnd = text.find_first_of("=;", at);
        Option option;
        // Keys are trimmed, and a piece whose key is empty, such as the gap in 'a;;b', is dropped.
        option.key = platform::Trim(text.substr(at, keyEnd == std::string_view::npos ? std::string_view::npos : keyEnd - at));
        if (keyEnd == std::string_view::npos || text[keyEnd] == ';') {
            option.flag = true;
            at = keyEnd == std::string_view::npos ? text.size() : keyEnd + 1;
        } else {
            at = keyEnd + 1;
            while (at < text.size() && IsBlank(text[at])) ++at;
            // A quoted value keeps its blanks, while an unquoted one is trimmed.
            if (at < text.size() && text[at] == '\'') {
                // A quoted value runs to the quote that is not doubled.
                ++at;
                while (at < text.size()) {
                    if (text[at] == '\'') {
                        if (at + 1 < text.size() && text[at + 1] == '\'') {
                            option.value += '\'';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    option.value += text[at++];
                }
                // Text after the closing quote up to the next ';' is discarded: "p='a''b' x;"
                // gives the value a'b. A quote that never closes runs to the end of the text.
                const std::size_t next = text.find(';', at);
                at = next == std::string_view::npos ? text.size() : next + 1;
            } else {
                const std::size_t next = text.find(';', at);
                option.value = platform::Trim(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
                at = next == std::string_view::npos ? text.size() : next + 1;
            }
        }
        if (!option.key.empty()) entries_.push_back(std::move(option));
    }
}

std::optional<std::string> Options::Value(std::string_view key) const {
    for (const Option& option : entries_) {
        if (!option.flag && platform::SameText(option.key, key)) return option.value;
    }
    return std::nullopt;
}

std::string Options::ValueOr(std::string_view key, std::string fallback) const {
    auto value = Value(key);
    // A key given with an empty value, as in 'k=', returns empty rather than the fallback.
    return value ? *value : std::move(fallback);
}

bool Options::HasFlag(std::string_view key) const {
    for (const Option& option : entries_) {
        if (option.flag && platform::SameText(option.key, key)) return true;
    }
    return false;
}

}  // namespace ibescript
