/*
 * Formats doubles and scaled integers as JSON number texts without locale-dependent formatting.
 * FloatText lets std::to_chars round to 15 significant digits in scientific form, then rearranges
 * those digits into positional or exponent notation. DecimalText works only in unsigned 64-bit
 * arithmetic on the magnitude, rounding or scaling it to ten-thousandths before it inserts the
 * decimal point. Both return a Number, whose constructor checks the literal.
 */
#include "json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "platform/exception.h"

namespace json {
namespace {

constexpr int kSignificantDigits = 15;

// Rounds magnitude / 10^drop to a whole number, a tie going to the even result.
std::uint64_t DivideHalfEven(std::uint64_t magnitude, int drop) {
    std::uint64_t divisor = 1;
    for (int i = 0; i < drop; ++i) divisor *= 10;
    const std::uint64_t quotient = magnitude / divisor;
    const std::uint64_t remainder = magnitude % divisor;
    const std::uint64_t half = divisor / 2;
    // Ties go to the even quotient. With drop 1, 125 gives quotient 12 and remainder 5, which
    // equals half, and 12 is even, so the result is 12. 135 gives 13 remainder 5, and 13 is odd,
    // so the result is 14.
    if (remainder > half || (remainder == half && (quotient % 2) == 1)) return quotient + 1;
    return quotient;
}

}  // namespace

Number FloatText(double value) {
    if (!std::isfinite(value)) throw platform::ConvertError("A number that is not finite has no JSON form");
    if (value == 0.0) return Number("0");

    // d.dddddddddddddde±x: the rounded digits and the decimal exponent.
    char buf[64];
    // Fourteen digits after the point give 15 significant digits, rounded by to_chars. The sign is
    // written separately.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::abs(value),
                                         std::chars_format::scientific, kSignificantDigits - 1);
    const std::string scientific(buf, end);
    const std::size_t e = scientific.find('e');
    // Takes the first digit plus the fraction digits. For 12.5 the text "1.25000000000000e+01"
    // gives "125" once the trailing zeros are trimmed, with exponent 1.
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = value < 0 ? "-" : "";
    // Exponents from -4 to 14 are written positionally. For 12.5, whole is 2, so the result is
    // "12.5". For 3, the result is "3". For 0.0001, the exponent is -4, giving "0." followed by
    // three zeros and "1".
    if (exponent >= -4 && exponent < kSignificantDigits) {
        if (exponent < 0) {
            text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                text += digits + std::string(whole - digits.size(), '0');
            } else {
                text += digits.substr(0, whole) + "." + digits.substr(whole);
            }
        }
    } else {
        // The result is the first digit, the remaining digits after a point if there are any, then
        // E and the signed exponent. For example, 1.5e-7 gives "1.5E-7" and 1e20 gives "1E20".
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "E" + std::to_string(exponent);
    }
    return Number(std::move(text));
}

Number DecimalText(std::int64_t unscaled, int scale) {
    if (scale < 0 || scale > 18) {
        throw platform::ConvertError("Decimal scale " + std::to_string(scale) + " is out of range");
    }
    const auto outOfRange = [&] {
        return platform::ConvertError("Decimal value " + std::to_string(unscaled) + " with scale " +
                                      std::to_string(scale) + " is out of range");
    };
    // Counted on the magnitude: the most negative value's magnitude does not fit
    // int64 but fits uint64, and so does the limit on each side.
    const bool negative = unscaled < 0;
    // The limit is the largest magnitude the sign allows: 2^63 for a negative value and 2^63 - 1
    // otherwise.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) +
                                (negative ? 1 : 0);
    // Subtracting from 0 in unsigned arithmetic negates the value, which is defined even for the
    // most negative int64.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(unscaled)
                                       : static_cast<std::uint64_t>(unscaled);
    // Scales above 4 are rounded down to four decimals. For example, 123456 at scale 6 is divided
    // by 100, giving 1235 ten-thousandths.
    if (scale > 4) {
        magnitude = DivideHalfEven(magnitude, scale - 4);
    }
    // Scales below 4 are multiplied up to ten-thousandths, each step checked against limit / 10
    // first so the product cannot overflow. For example, 5 at scale 2 becomes 500.
    for (int i = scale; i < 4; ++i) {
        if (magnitude > limit / 10) throw outOfRange();
        magnitude *= 10;
    }

    // The count of ten-thousandths written exactly, without trailing zeros after the point.
    if (magnitude == 0) return Number("0");
    std::string ticks = std::to_string(magnitude);
    // Padding to five digits guarantees a whole part. For example, 500 becomes "00500", with whole
    // "0" and fraction "0500", which is trimmed to "05", giving "0.05".
    if (ticks.size() < 5) ticks.insert(0, 5 - ticks.size(), '0');
    std::string fraction = ticks.substr(ticks.size() - 4);
    // An all-zero fraction erases to empty, because npos + 1 wraps to 0. So 12340000 gives "1234"
    // with no point.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = (negative ? "-" : "") + ticks.substr(0, ticks.size() - 4);
    if (!fraction.empty()) text += "." + fraction;
    return Number(std::move(text));
}

}  // namespace json
