/*
 * Converts exact decimals to and from text and double, changes their scale with
 * half-away-from-zero rounding and compares values of different scales. Scales outside 0 to 18 and
 * results beyond 64 bits throw platform::ConvertError, through CheckScale and Overflow or, in
 * Parse, its own checks.
 */
#include "db/decimal.h"

#include <cmath>
#include <limits>

#include "platform/exception.h"

namespace db {
namespace {

constexpr int kMaxScale = 18;

// Exponents up to 18 fit: 10^18 is below the int64 limit of about 9.2 * 10^18.
std::int64_t PowerOfTen(int exponent) {
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

void CheckScale(int scale) {
    if (scale < 0 || scale > kMaxScale)
        throw platform::ConvertError("Decimal scale " + std::to_string(scale) + " is out of range");
}

[[noreturn]] void Overflow() { throw platform::ConvertError("Decimal value is out of range"); }

}  // namespace

std::string Decimal::ToString() const {
    CheckScale(scale);
    const bool negative = units < 0;
    // Through unsigned so that the most negative value has a magnitude too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    if (scale > 0) {
        // Pads to one digit more than the scale so a zero precedes the point: units 5 at scale 3
        // become 0005 and then 0.005.
        if (digits.size() <= static_cast<std::size_t>(scale))
            digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

double Decimal::ToDouble() const {
    return static_cast<double>(units) / static_cast<double>(PowerOfTen(scale));
}

Decimal Decimal::Rescaled(int newScale) const {
    CheckScale(scale);
    CheckScale(newScale);
    if (newScale == scale) return *this;
    if (newScale > scale) {
        std::int64_t result = 0;
        if (__builtin_mul_overflow(units, PowerOfTen(newScale - scale), &result)) Overflow();
        return Decimal{result, newScale};
    }
    // Downward the value is divided and rounded: 12345 at scale 3 to scale 2 gives quotient 1234,
    // remainder 5, twice 10 >= divisor 10, so 1235; for -12345 the same steps give -1235.
    const std::int64_t divisor = PowerOfTen(scale - newScale);
    std::int64_t quotient = units / divisor;
    const std::int64_t remainder = units % divisor;
    // Half away from zero: compare twice the remainder's magnitude with the divisor
    // without overflowing (remainder < divisor <= 10^18).
    const std::uint64_t twice = 2 * static_cast<std::uint64_t>(remainder < 0 ? -remainder : remainder);
    if (twice >= static_cast<std::uint64_t>(divisor)) quotient += units < 0 ? -1 : 1;
    return Decimal{quotient, newScale};
}

Decimal Decimal::Parse(std::string_view text) {
    const auto invalid = [&] {
        return platform::ConvertError("'" + std::string(text) + "' is not a valid decimal value");
    };
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t magnitude = 0;
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < end; ++i) {
        const char c = text[i];
        // A second point is not taken here and fails the digit check below; the scale counts
        // digits after the point, so "1.50" gives units 150, scale 2.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') throw invalid();
        anyDigit = true;
        if (point && ++scale > kMaxScale) throw invalid();
        // Checked before multiplying so that magnitude * 10 + 9 stays within uint64.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) throw invalid();
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!anyDigit) throw invalid();
    // A negative value may reach 2^63, one past the positive limit, so -9223372036854775808 still
    // parses.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) throw invalid();
    const std::int64_t units = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return Decimal{units, scale};
}

Decimal Decimal::FromDouble(double value, int scale) {
    CheckScale(scale);
    // std::round rounds half away from zero: 2.5 at scale 0 gives 3, -2.5 gives -3.
    const double scaled = std::round(value * static_cast<double>(PowerOfTen(scale)));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) Overflow();
    return Decimal{static_cast<std::int64_t>(scaled), scale};
}

// Rescales the value with the smaller scale up to the other's: 15 at scale 1 against 150 at scale
// 2 compares 150 with 150.
bool operator==(const Decimal& a, const Decimal& b) {
    if (a.scale == b.scale) return a.units == b.units;
    try {
        return a.scale < b.scale ? a.Rescaled(b.scale).units == b.units : a.units == b.Rescaled(a.scale).units;
    } catch (const platform::ConvertError&) {
        return false;  // the wider scale cannot hold the other value, so they differ
    }
}

}  // namespace db
