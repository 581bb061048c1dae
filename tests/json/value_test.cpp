/*
 * Value holds one JSON kind, and Object keeps its members in the order they are added. Typed
 * lookups throw MissingMember for an absent name and WrongType for another kind, with messages
 * naming the member. Number holds checked JSON number text, and AsInt and GetInt convert only
 * whole numbers within 64 bits, throwing platform::ConvertError otherwise.
 */
#include "json/value.h"

#include <gtest/gtest.h>

#include <string>

#include "json/errors.h"
#include "platform/exception.h"

namespace {

using json::Array;
using json::Number;
using json::Object;
using json::Value;

// Holds one member of each kind. Add returns the object so calls chain, and nullptr gives the null
// member "z".
Object Sample() {
    Object o;
    o.Add("s", "tekst").Add("n", Number("1.5")).Add("i", -42).Add("b", true).Add("z", nullptr);
    o.Add("o", Object().Add("k", "v")).Add("a", Array().Add(1));
    return o;
}

// Strings give their text, numbers their literal, booleans and null their words, and objects and
// arrays an empty text.
TEST(Value, TextOfEachKind) {
    struct Case {
        Value value;
        std::string text;
    } cases[] = {
        {Value("abc"), "abc"}, {Value(Number("5.0")), "5.0"}, {Value(true), "true"},
        {Value(false), "false"}, {Value(), "null"}, {Value(Object().Add("a", 1)), ""},
        {Value(Array().Add(1)), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.Text(), c.text);
}

TEST(Value, TypedLookupsTellMissingFromWrongType) {
    const Object o = Sample();
    EXPECT_EQ(o.GetString("s"), "tekst");
    EXPECT_EQ(o.GetNumberText("n"), "1.5");
    EXPECT_EQ(o.GetInt("i"), -42);
    EXPECT_TRUE(o.GetBool("b"));
    EXPECT_EQ(o.GetObject("o").GetString("k"), "v");
    EXPECT_EQ(o.GetArray("a").Size(), 1u);
    EXPECT_TRUE(o.Get("z").IsNull());

    // A missing name throws MissingMember, at any level.
    EXPECT_THROW(o.GetString("nema"), json::MissingMember);
    EXPECT_THROW(o.GetObject("o").GetString("nema"), json::MissingMember);
    // A member of another kind throws WrongType rather than being converted.
    EXPECT_THROW(o.GetString("n"), json::WrongType);
    EXPECT_THROW(o.GetNumberText("s"), json::WrongType) << "a text of digits is not a number";
    EXPECT_THROW(o.GetBool("z"), json::WrongType);
    EXPECT_THROW(o.GetArray("o"), json::WrongType);
    EXPECT_THROW(o.GetObject("a"), json::WrongType);
    EXPECT_THROW(o.GetInt("s"), json::WrongType);
    // "1.5" is a number but not a whole one, so it fails the conversion with ConvertError rather
    // than the type check.
    EXPECT_THROW(o.GetInt("n"), platform::ConvertError);
}

TEST(Value, ErrorTextsNameTheMemberAndTheKinds) {
    const Object o = Sample();
    try {
        o.GetArray("s");
        FAIL();
    } catch (const json::WrongType& e) {
        EXPECT_EQ(e.Message(), "JSON member \"s\" is a string, not an array");
    }
    try {
        o.Get("redovi");
        FAIL();
    } catch (const json::MissingMember& e) {
        EXPECT_EQ(e.Message(), "JSON member \"redovi\" is missing");
    }
}

// Only plain integer texts from the int64 minimum to its maximum convert; "1.0" and "1e3" fail
// although their values are whole.
TEST(Value, WholeNumbersWithin64Bits) {
    struct Case {
        const char* text;
        bool whole;
    } cases[] = {
        {"9223372036854775807", true}, {"-9223372036854775808", true}, {"0", true},
        {"9223372036854775808", false}, {"1.0", false}, {"1e3", false},
    };
    for (const auto& c : cases) {
        const Value v{Number(c.text)};
        if (c.whole) {
            EXPECT_EQ(std::to_string(v.AsInt()), c.text);
        } else {
            EXPECT_THROW(v.AsInt(), platform::ConvertError) << c.text;
        }
    }
}

// Number accepts exactly the JSON number grammar, with no sign '+', no surrounding blanks and no
// hex, and Text gives the accepted text back unchanged.
TEST(Value, NumberRejectsTextThatIsNotAJsonNumber) {
    for (const char* text : {"", "01", "1.", ".5", "+1", "1e", "-", "NaN", "1 ", "0x10", "1,5"}) {
        EXPECT_THROW(Number{text}, platform::ConvertError) << text;
    }
    for (const char* text : {"0", "-0", "10", "1.10", "1E15", "1e+5", "-2.5E-7"}) {
        EXPECT_EQ(Number(text).Text(), text);
    }
}

// Find returns a pointer into the object itself, so a change made through it shows in later
// lookups.
TEST(Value, FoundMemberCanBeChangedInPlace) {
    Object o = Sample();
    o.Find("o")->AsObject().Add("REDOVI", Array());
    o.Find("a")->AsArray().Add("x");
    EXPECT_EQ(o.GetObject("o").GetArray("REDOVI").Size(), 0u);
    EXPECT_EQ(o.GetArray("a").Items()[1].AsString(), "x");
}

}  // namespace
