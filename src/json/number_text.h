#pragma once
// Number texts of dataset rows: fixed forms that depend on no regional setting.
#include <cstdint>

#include "json/number.h"

namespace json {

// A double with at most 15 significant digits, rounded: positional when the rounded
// magnitude lies in [0.0001, 1E15) (12.5, 0.0001, 3), scientific otherwise (1E20,
// 1.5E-7); zero is 0. No trailing zeros, "." as the decimal point.
// Throws platform::ConvertError for an infinity or NaN, which JSON cannot carry.
Number FloatText(double value);

// An exact decimal, unscaled / 10^scale (scale 0 to 18), rounded to four decimal
// places with ties to the even digit and written exactly, every digit kept: no binary
// floating point stands between a NUMERIC(18,4) amount and its text. No trailing zeros
// after the point, no point without a fraction, "0" for zero. Throws
// platform::ConvertError when the rounded value, counted in ten-thousandths, does not
// fit a signed 64-bit integer.
Number DecimalText(std::int64_t unscaled, int scale);

}  // namespace json
