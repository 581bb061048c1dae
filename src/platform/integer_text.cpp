/*
 * Reads signed whole numbers from text through one routine, Parse, which takes the largest
 * positive value allowed. The four public functions differ only in that bound (32- or 64-bit) and
 * in whether a failed parse throws ConvertError or gives the fallback. Parse skips spaces, reads
 * the sign, picks the base from the prefix, and adds the digits one at a time. It checks for
 * overflow before each step.
 */
#include "platform/integer_text.h"

#include <limits>
#include <optional>
#include <string>

#include "platform/exception.h"

namespace platform {
namespace {

int DigitValue(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    // A letter that is a digit only in a larger base, such as 'a' in decimal, gives -1 like any
    // other character that is not a digit.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// maxPositive is the largest value; one more is allowed after a minus sign.
std::optional<std::int64_t> Parse(std::string_view text, std::uint64_t maxPositive) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Text with no digits after the sign or prefix is rejected, as is empty text. Examples are "",
    // "-", "$" and "0x".
    if (i == text.size()) return std::nullopt;
    // For int32, "-2147483648" gets a limit of 2147483648 and is accepted, while "2147483648" is
    // rejected.
    const std::uint64_t limit = negative ? maxPositive + 1 : maxPositive;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return std::nullopt;
        // The check comes before the multiply, so the magnitude never passes the limit or wraps
        // the uint64. For example, with base 10, limit 2147483647 and magnitude 214748364, the
        // digit 8 fails because 214748364 > 214748363. The digit 7 passes and gives 2147483647.
        if (magnitude > (limit - static_cast<unsigned>(digit)) / base) return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // -(2^63) cannot be formed by negating a positive int64.
    return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

[[noreturn]] void ThrowInvalid(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

constexpr std::uint64_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::int64_t>::max();

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    const auto value = Parse(text, kMax32);
    if (!value) ThrowInvalid(text);
    // Parse has already bounded the value to the int32 range, so this cast loses nothing.
    return static_cast<std::int32_t>(*value);
}

std::int64_t StrToInt64(std::string_view text) {
    const auto value = Parse(text, kMax64);
    if (!value) ThrowInvalid(text);
    return *value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    const auto value = Parse(text, kMax32);
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
    return Parse(text, kMax64).value_or(fallback);
}

}  // namespace platform
