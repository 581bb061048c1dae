#pragma once
// The amounts of the uploads: a signed 64-bit count of ten-thousandths. Sums,
// differences and comparisons are exact; a product is rounded to the nearest
// ten-thousandth with halves to even, a quotient truncated toward zero; a database
// decimal with up to four places is read without rounding, and NULL reads as 0.
#include <compare>
#include <cstdint>
#include <string>

#include "db/decimal.h"
#include "db/value.h"

class Iznos {
public:
    constexpr Iznos() = default;
    static constexpr Iznos IzDesetHiljaditih(std::int64_t desetHiljaditi) { return Iznos(desetHiljaditi); }
    static constexpr Iznos Celih(std::int64_t celih) { return Iznos(celih * 10000); }
    // A value of any kind: decimals rounded half away from zero beyond four places,
    // doubles to the nearest with halves to even. Throws platform::ConvertError.
    static Iznos Iz(const db::Value& vrednost);

    constexpr std::int64_t DesetHiljaditi() const { return desetHiljaditi_; }
    db::Decimal Decimal() const { return db::Decimal{desetHiljaditi_, 4}; }
    double Double() const { return static_cast<double>(desetHiljaditi_) / 10000.0; }
    // The whole part, truncated toward zero.
    constexpr std::int64_t CeoDeo() const { return desetHiljaditi_ / 10000; }
    // "1234.5", "-0.01", "20": every digit, no trailing zeros, "." as the point.
    std::string Tekst() const;

    friend constexpr Iznos operator+(Iznos a, Iznos b) { return Iznos(a.desetHiljaditi_ + b.desetHiljaditi_); }
    friend constexpr Iznos operator-(Iznos a, Iznos b) { return Iznos(a.desetHiljaditi_ - b.desetHiljaditi_); }
    friend constexpr Iznos operator-(Iznos a) { return Iznos(-a.desetHiljaditi_); }
    Iznos& operator+=(Iznos b) {
        desetHiljaditi_ += b.desetHiljaditi_;
        return *this;
    }
    // Throws platform::ConvertError when the result does not fit; a quotient also for 0.
    friend Iznos operator*(Iznos a, Iznos b);
    friend Iznos operator/(Iznos a, Iznos b);
    friend constexpr auto operator<=>(Iznos a, Iznos b) = default;

private:
    constexpr explicit Iznos(std::int64_t desetHiljaditi) : desetHiljaditi_(desetHiljaditi) {}

    std::int64_t desetHiljaditi_ = 0;
};
