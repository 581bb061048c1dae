/*
 * Checks the platform integer parsers by running every sample text through both the throwing and
 * the defaulting form, which must agree. Valid texts give their value. Invalid texts make StrToInt
 * throw ConvertError and make StrToIntDef return the default. The error message quotes the text,
 * and the 64-bit parsers are checked at both ends of their range.
 */
#include "platform/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/exception.h"

namespace {

// Leading spaces are skipped, and a sign may come before the $ hex prefix. $ and 0x/0X read
// hexadecimal, so $1F and 0x1f both give 31.
TEST(IntegerText, AcceptedForms) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},           {"42", 42},         {"   42", 42},       {"+7", 7},
        {"-7", -7},         {"007", 7},         {"$1F", 31},         {"0x1f", 31},
        {"0X1F", 31},       {"-$10", -16},      {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},             {"$7FFFFFFF", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::StrToInt(c.text), c.value) << c.text;
        // The default -99 lies outside every sample value, so a fallback could never pass
        // unnoticed.
        EXPECT_EQ(platform::StrToIntDef(c.text, -99), c.value) << c.text;
    }
}

TEST(IntegerText, RejectedForms) {
    // Each text is refused. Trailing or inner spaces, a leading tab, a bare sign or prefix and
    // decimal or exponent forms all fail. Values one past the int32 range also fail: $80000000 is
    // 2147483648.
    const char* cases[] = {"",   " ",   "12 ", "\t5",  "1e3", "abc",        "--1",         "+",
                           "$",  "0x",  "1.5", "1 2",  "x1F", "2147483648", "-2147483649", "$80000000"};
    for (const char* text : cases) {
        EXPECT_THROW(platform::StrToInt(text), platform::ConvertError) << text;
        EXPECT_EQ(platform::StrToIntDef(text, -99), -99) << text;
    }
}

TEST(IntegerText, ErrorNamesTheText) {
    try {
        platform::StrToInt("12 ");
        FAIL() << "no error";
    } catch (const platform::ConvertError& e) {
        EXPECT_EQ(e.Message(), "'12 ' is not a valid integer value");
    }
}

TEST(IntegerText, SixtyFourBitRange) {
    EXPECT_EQ(platform::StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(platform::StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(platform::StrToInt64(" $7FFFFFFFFFFFFFFF"), INT64_MAX);
    // 2147483648 is one past INT32_MAX, so only the 64-bit parser accepts it.
    EXPECT_EQ(platform::StrToInt64("2147483648"), 2147483648LL);
    EXPECT_THROW(platform::StrToInt64("9223372036854775808"), platform::ConvertError);
    EXPECT_THROW(platform::StrToInt64("-9223372036854775809"), platform::ConvertError);
    // Twenty nines overflow int64, so the default 5 comes back instead of a wrapped value.
    EXPECT_EQ(platform::StrToInt64Def("99999999999999999999", 5), 5);
    EXPECT_EQ(platform::StrToInt64Def("-12", 5), -12);
}

}  // namespace
