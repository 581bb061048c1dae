/*
 * Scans the JSON text once, tracking whether it is inside a string, so digits within strings are
 * left alone. Each maximal run of number characters that IsNumberLiteral accepts is overwritten
 * with a "0" padded by blanks to the same length, and the original run is collected in order.
 */
#include "json/numbers_aside.h"

#include <string_view>

#include "json/number.h"

namespace json {
namespace {

bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// Every character a number literal can hold; a run of them is at least the literal.
bool InNumber(char c) { return StartsNumber(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

NumbersAside SetNumbersAside(std::string text) {
    NumbersAside aside;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next byte, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (StartsNumber(c)) {
            std::size_t end = i;
            while (end < text.size() && InNumber(text[end])) ++end;
            const std::string_view run(text.data() + i, end - i);
            if (IsNumberLiteral(run)) {
                aside.literals.emplace_back(run);
                // For example, "1e400" (5 bytes) becomes "0" followed by four blanks, so every
                // later offset keeps its place.
                text.replace(i, run.size(), "0" + std::string(run.size() - 1, ' '));
            }
            // Resumes after the run whether or not it was masked, so a rejected run like "1.2.3"
            // is not rescanned from its middle.
            i = end - 1;
        }
    }
    aside.text = std::move(text);
    return aside;
}

}  // namespace json
