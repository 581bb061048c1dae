/*
 * Checks JSON number literals with a hand-written scan, and Number's constructor uses that check
 * so only valid literals are stored.
 */
#include "json/number.h"

#include "platform/exception.h"

namespace json {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits starting at pos; false when there is none.
bool Digits(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos > start;
}

}  // namespace

bool IsNumberLiteral(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') ++pos;
    // A leading zero stands alone, so "01" stops after the 0 and fails the final length check. An
    // empty text or a bare "-" fails in the branch below.
    if (pos < text.size() && text[pos] == '0') {
        ++pos;
    } else if (pos >= text.size() || !IsDigit(text[pos]) || !Digits(text, pos)) {
        return false;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // A point or an exponent must be followed by at least one digit, so "1." and "1e+" are
        // rejected.
        if (!Digits(text, pos)) return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (!Digits(text, pos)) return false;
    }
    return pos == text.size();
}

Number::Number(std::string text) : text_(std::move(text)) {
    if (!IsNumberLiteral(text_)) throw platform::ConvertError("'" + text_ + "' is not a JSON number");
}

}  // namespace json
