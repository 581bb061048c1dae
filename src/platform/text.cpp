/*
 * Folds, compares and trims narrow text byte by byte, changing only the ASCII letters so no result
 * depends on a locale. CompareText and SameText compare both sides folded to capitals, the case
 * functions copy the text and fold each byte, and the trims cut the blank and every byte below it
 * from one or both ends.
 */
#include "platform/text.h"

#include <algorithm>

namespace platform {
namespace {

unsigned char Upper(char c) {
    // The byte is read unsigned, so bytes above 127 never fall inside the letter range and pass
    // through unchanged.
    const auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - ('a' - 'A')) : b;
}

unsigned char Lower(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Capitals are compared: 'a' (97) against '_' (95) becomes 65 minus 95, giving -30, so 'a'
        // sorts before '_' although its byte is higher.
        const int diff = static_cast<int>(Upper(a[i])) - static_cast<int>(Upper(b[i]));
        if (diff != 0) return diff;
    }
    // When one text is a prefix of the other, the shorter one sorts first, so "ab" sorts before
    // "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(Upper(c));
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(Lower(c));
    return result;
}

std::string TrimLeft(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    return std::string(first, text.end());
}

std::string TrimRight(std::string_view text) {
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank);
    // base() points just past the last non-blank byte; on an all-blank text it equals begin(), so
    // the result is empty.
    return std::string(text.begin(), last.base());
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

}  // namespace platform
