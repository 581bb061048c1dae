/*
 * Pins the exact-decimal and value rules of the db layer without a database: a Decimal holds an
 * int64 count of units and a scale, so 12.34 is 1234 units at scale 2. A Value is null or one
 * typed kind and converts between kinds on request, and ConvertForField coerces a Value to a
 * field's type and scale, throwing platform::ConvertError when text does not parse or a number
 * does not fit.
 */
#include <gtest/gtest.h>

#include <limits>

#include "db/decimal.h"
#include "db/value.h"
#include "db/value_convert.h"
#include "platform/exception.h"

namespace {

using db::Decimal;
using db::FieldType;
using db::Value;

TEST(Decimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        std::int64_t units;
        int scale;
        const char* printed;
    };
    // Trailing zeros keep their scale (-12.3400 is scale 4), surrounding spaces and a plus sign
    // are accepted, and the int64 limits at scale 4 round-trip exactly.
    const Case cases[] = {
        {"12.34", 1234, 2, "12.34"},         {"-0.5", -5, 1, "-0.5"},
        {"+3", 3, 0, "3"},                   {" 7 ", 7, 0, "7"},
        {"0.0001", 1, 4, "0.0001"},          {"-12.3400", -123400, 4, "-12.3400"},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max(), 4, "922337203685477.5807"},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        const Decimal d = Decimal::Parse(c.text);
        EXPECT_EQ(d.units, c.units) << c.text;
        EXPECT_EQ(d.scale, c.scale) << c.text;
        EXPECT_EQ(d.ToString(), c.printed) << c.text;
    }
    // An empty text, a lone sign, a comma, an exponent, a second point or more digits than an
    // int64 holds all throw.
    for (const char* bad : {"", "-", "1.2.3", "abc", "12,5", "99999999999999999999", "1e5"})
        EXPECT_THROW(Decimal::Parse(bad), platform::ConvertError) << bad;
}

TEST(Decimal, RescalesRoundingHalfAwayFromZero) {
    struct Case {
        Decimal from;
        int scale;
        const char* expected;
    };
    // 123455 at scale 5 is 1.23455; dropping one digit rounds its trailing 5 away from zero to
    // 1.2346, and -1.5 becomes -2.
    const Case cases[] = {
        {{123455, 5}, 4, "1.2346"}, {{123465, 5}, 4, "1.2347"}, {{-15, 1}, 0, "-2"},
        {{14, 1}, 0, "1"},          {{1234, 2}, 4, "12.3400"},  {{-123449, 5}, 2, "-1.23"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.from.Rescaled(c.scale).ToString(), c.expected) << c.from.ToString();
    // Raising the scale multiplies the units by 10, which overflows at the int64 maximum and
    // throws.
    EXPECT_THROW((Decimal{std::numeric_limits<std::int64_t>::max(), 0}.Rescaled(1)), platform::ConvertError);
    // Equality compares values, not representations: 1.50 equals 1.5.
    EXPECT_EQ((Decimal{150, 2}), (Decimal{15, 1}));
    EXPECT_NE((Decimal{151, 2}), (Decimal{15, 1}));
    // The binary error in 0.1 + 0.2 is rounded off at scale 2.
    EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2, 2).ToString(), "0.30");
}

TEST(Value, NullReadsAsEmptyAndZero) {
    const Value null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.AsString(), "");
    EXPECT_EQ(null.AsInteger(), 0);
    EXPECT_EQ(null.AsInt64(), 0);
    EXPECT_EQ(null.AsFloat(), 0.0);
    EXPECT_EQ(null.AsDateTime().Milliseconds(), 0);
    EXPECT_FALSE(null.AsBoolean());
    EXPECT_EQ(null.AsDecimal().units, 0);
}

TEST(Value, ConvertsBetweenKinds) {
    struct Case {
        Value value;
        const char* text;
    };
    // Floats print in their shortest form, switching to exponent notation below 0.0001 and for
    // 1e20.
    const Case texts[] = {
        {Value::Integer(5000000000LL), "5000000000"},
        {Value::FromDecimal({123400, 4}), "12.3400"},
        {Value::Float(0.1 + 0.2), "0.3"},
        {Value::Float(1e20), "1E20"},
        {Value::Float(0.00001), "1E-5"},
        {Value::Float(0.0001), "0.0001"},
        {Value::Float(2.5), "2.5"},
        {Value::Float(3.0), "3"},
        {Value::Boolean(true), "True"},
        {Value::Text("\xE8\x9A"), "\xE8\x9A"},
    };
    for (const auto& c : texts) EXPECT_EQ(c.value.AsString(), c.text);

    EXPECT_EQ(Value::Integer(5000000000LL).AsInt64(), 5000000000LL);
    // 5000000000 does not fit the int AsInteger returns, though AsInt64 holds it.
    EXPECT_THROW(Value::Integer(5000000000LL).AsInteger(), platform::ConvertError);
    // Decimal to integer truncates: 12.3456 gives 12.
    EXPECT_EQ(Value::FromDecimal({123456, 4}).AsInt64(), 12);
    EXPECT_DOUBLE_EQ(Value::FromDecimal({123456, 4}).AsFloat(), 12.3456);
    EXPECT_EQ(Value::Text(" 42").AsInteger(), 42);
    EXPECT_THROW(Value::Text("4x").AsInteger(), platform::ConvertError);
    EXPECT_DOUBLE_EQ(Value::Text("2.75").AsFloat(), 2.75);
    EXPECT_EQ(Value::Text("12.50").AsDecimal(), (Decimal{125, 1}));
    EXPECT_EQ(Value::Float(0.1 + 0.2).AsDecimal().ToString(), "0.3");
    EXPECT_THROW(Value::Boolean(true).AsDateTime(), platform::ConvertError);
    EXPECT_TRUE(Value::Text("Yes").AsBoolean());
    EXPECT_FALSE(Value::Text("No").AsBoolean());
}

TEST(Value, EqualityTellsKindAndContent) {
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value::Integer(1), Value::Integer(1));
    EXPECT_NE(Value::Integer(1), Value::Text("1"));
    // Kind counts as well as content: a null differs from empty text, and Integer 1 from Text "1".
    EXPECT_NE(Value(), Value::Text(""));
    EXPECT_EQ(Value::FromDecimal({150, 2}), Value::FromDecimal({15, 1}));
    const auto day = platform::DateTime::EncodeDate(2025, 3, 5);
    // Dates compare by day only, so half a day later is still equal; a Timestamp of the same
    // moment is a different kind.
    EXPECT_EQ(Value::Date(day), Value::Date(platform::DateTime(day.Days() + 0.5)));
    EXPECT_NE(Value::Date(day), Value::Timestamp(day));
}

TEST(ConvertForField, GivesTheFieldsOwnType) {
    // 12.345 at scale 2 gives 1235 units and Float 2.5 gives Integer 3: conversions round half
    // away from zero.
    EXPECT_EQ(db::ConvertForField(Value::Text("12.345"), FieldType::FmtBcd, 2), Value::FromDecimal({1235, 2}));
    EXPECT_EQ(db::ConvertForField(Value::Float(2.5), FieldType::Integer, 0), Value::Integer(3));
    EXPECT_EQ(db::ConvertForField(Value::Integer(7), FieldType::String, 0), Value::Text("7"));
    EXPECT_EQ(db::ConvertForField(Value::Integer(7), FieldType::FmtBcd, 4), Value::FromDecimal({70000, 4}));
    // A null stays null whatever the target type.
    EXPECT_EQ(db::ConvertForField(Value(), FieldType::Integer, 0), Value());
    const auto moment = platform::DateTime::Encode({2025, 3, 5, 14, 7, 59, 0});
    // Converting a timestamp to Date drops the time of day.
    EXPECT_EQ(db::ConvertForField(Value::Timestamp(moment), FieldType::Date, 0),
              Value::Date(platform::DateTime::EncodeDate(2025, 3, 5)));
    // 70000 lies outside the Smallint range.
    EXPECT_THROW(db::ConvertForField(Value::Integer(70000), FieldType::Smallint, 0), platform::ConvertError);
    EXPECT_THROW(db::ConvertForField(Value::Text("abc"), FieldType::Integer, 0), platform::ConvertError);
}

}  // namespace
