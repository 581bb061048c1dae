#pragma once
// An exact decimal amount: a whole number of units of 10^-scale, as Firebird keeps
// NUMERIC and DECIMAL values. Amounts are added and compared in this form so that no
// binary floating point ever rounds them.
#include <cstdint>
#include <string>
#include <string_view>

namespace db {

struct Decimal {
    std::int64_t units = 0;  // the value times 10^scale
    int scale = 0;           // digits after the point, 0 to 18

    // Firebird's own text form: every digit of the scale, "." as the point ("12.3400").
    std::string ToString() const;
    double ToDouble() const;

    // The same value with another scale, rounded half away from zero as Firebird
    // rounds. Throws platform::ConvertError when it does not fit 64 bits.
    Decimal Rescaled(int newScale) const;

    // "12.34", "-0.5", "+3", " 7 " (blanks around are ignored); the scale is the
    // number of digits written after the point. Throws platform::ConvertError.
    static Decimal Parse(std::string_view text);
    // The double rounded to the given scale. Throws platform::ConvertError when out of range.
    static Decimal FromDouble(double value, int scale);

    // Equal in value whatever the scales: 1.50 equals 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b);
};

}  // namespace db
