/*
 * FloatText turns a double, and DecimalText a scaled 64-bit integer, into JSON number text that
 * Text() returns. Infinity, NaN and decimals outside range throw platform::ConvertError in the
 * constructor, so no object with a bad value exists.
 */
#include "json/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/exception.h"

namespace {

// The value is rounded to 15 significant digits and trailing zeros are dropped. Decimal exponents
// from -4 to 14 are written positionally and others in E form, with no '+' or leading zeros, and
// -0 is written as "0". For example, 999999999999999.9 rounds to 1.00000000000000E15; its exponent
// is 15, so the result is "1E15".
TEST(FloatText, FifteenSignificantDigitsPositionalOrScientific) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {1E20, "1E20"},
        {0.00001, "1E-5"},
        {0.0001, "0.0001"},
        {2.5, "2.5"},
        {3.0, "3"},
        {0.0, "0"},
        {-0.0, "0"},
        {-12.5, "-12.5"},
        {1.5E-7, "1.5E-7"},
        {-1.5E-7, "-1.5E-7"},
        {1E15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.9, "1E15"},  // rounding to 15 digits decides the form
        {0.000099999999999999999, "0.0001"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.00012345, "0.00012345"},
        {100.0, "100"},
        {1234.5678, "1234.5678"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::FloatText(c.value).Text(), c.text) << c.text;
}

TEST(FloatText, InfinityAndNanHaveNoJsonForm) {
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(json::FloatText(v), platform::ConvertError);
    }
}

// The value is unscaled / 10^scale, rounded to four places with ties to even and written without
// trailing zeros. For example, 123455 at scale 5 is 1.23455, a tie between 1.2345 and 1.2346, so
// the even digit gives 1.2346; 123465 gives 1.2346 the same way. -1 at scale 6 rounds to zero and
// prints as "0" with no sign.
TEST(DecimalText, RoundedToFourPlacesTiesToEvenAndWrittenExactly) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t unscaled;
        int scale;
        const char* text;
    } cases[] = {
        {1234, 2, "12.34"},
        {123455, 5, "1.2346"},
        {123465, 5, "1.2346"},
        {200005, 5, "2"},
        {200015, 5, "2.0002"},
        {-123455, 5, "-1.2346"},
        {-200015, 5, "-2.0002"},
        {-1, 6, "0"},
        {5, 0, "5"},
        {120000, 4, "12"},
        {kMax, 18, "9.2234"},
        {kMax / 10000, 0, "922337203685477"},
        {kMax, 4, "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808"},
        {999999999999999999, 4, "99999999999999.9999"},
        {-100, 4, "-0.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::DecimalText(c.unscaled, c.scale).Text(), c.text) << c.unscaled << " " << c.scale;
    }
}

// At scale 0 the whole part may reach kMax / 10000 (922337203685477), and one more fails. kMax at
// scale 2 and the minimum at scale 3 fail likewise, and scales 19 and -1 fail while 0 and 18 pass.
TEST(DecimalText, OutOfRangeFails) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t unscaled;
        int scale;
    } cases[] = {
        {kMax / 10000 + 1, 0},
        {-(kMax / 10000) - 2, 0},
        {kMax, 2},
        {std::numeric_limits<std::int64_t>::min(), 3},
        {1, 19},
        {1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(json::DecimalText(c.unscaled, c.scale), platform::ConvertError)
            << c.unscaled << " " << c.scale;
    }
}

}  // namespace
