/*
 * Checks Write: string escaping, members in order of addition with repeated names kept, and number
 * texts as given. It also checks that ObjectText built member by member matches Write of the whole
 * Object, and that a field escaped by EscapeJson and then written ends up escaped twice.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "json/escape.h"
#include "json/object_text.h"

namespace {

using json::Array;
using json::Number;
using json::Object;
using json::Value;
using json::Write;

std::string Upper2(int code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[code >> 4], kHex[code & 0x0F]};
}

// Unlike EscapeJson, Write also escapes '/' as '\/'.
TEST(Writer, EscapesInsideStrings) {
    struct Case {
        std::string text;
        std::string written;
    } cases[] = {
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"03/05/2025", R"("03\/05\/2025")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x1B", R"("\u001B")"},
        {"\x7F", "\"\x7F\""},
        {"\xE8\xC6\x9A\xFF", "\"\xE8\xC6\x9A\xFF\""},  // ANSI bytes travel as themselves
        {"", R"("")"},
    };
    for (const auto& c : cases) EXPECT_EQ(Write(Value(c.text)), c.written) << c.text;
}

TEST(Writer, EveryOtherControlCharacterAsUpperCaseUnicodeEscape) {
    const std::string named = "\b\f\n\r\t";
    for (int code = 0; code < 0x20; ++code) {
        const char c = static_cast<char>(code);
        if (named.find(c) != std::string::npos) continue;
        EXPECT_EQ(Write(Value(std::string(1, c))), "\"\\u00" + Upper2(code) + "\"") << code;
    }
}

// Repeated names such as "PRENOS" and "z" are kept in place, and a name is escaped just like a
// string value.
TEST(Writer, MembersInOrderOfAdditionWithRepeatedNames) {
    Object pre;
    pre.Add("PRENOS", "ID=IDZ").Add("TRAJNIPRENOS", "X").Add("PRENOS", "IDP=IDP");
    Object descriptor;
    descriptor.Add("PRE", std::move(pre)).Add("REDOVI", Array());
    Object request;
    request.Add("z", 1).Add("a/b", std::move(descriptor)).Add("z", 2);

    EXPECT_EQ(Write(request),
              R"({"z":1,"a\/b":{"PRE":{"PRENOS":"ID=IDZ","TRAJNIPRENOS":"X","PRENOS":"IDP=IDP"},)"
              R"("REDOVI":[]},"z":2})");
    EXPECT_EQ(Write(Value(request)), Write(request));
}

// ObjectText's Add takes the same name and value as Object's Add and builds the same text. Take
// returns that text and starts over, so before any Add, and again right after a Take, it gives
// "{}".
TEST(Writer, AnObjectWrittenMemberByMemberIsTheTextOfTheWholeObject) {
    Object grupa;
    grupa.Add("tbl/a", Object().Add("PRE", Object().Add("PRENOS", "A").Add("PRENOS", "B")).Add("REDOVI", Array()));
    Object celo;
    json::ObjectText deo;
    EXPECT_EQ(deo.Take(), Write(celo));
    for (const char* ime : {"G~1", "G~1izvod", "G~1", "\"x\""}) {
        celo.Add(ime, grupa);
        deo.Add(ime, grupa);
    }
    EXPECT_EQ(deo.Take(), Write(celo));
    EXPECT_EQ(deo.Take(), "{}");  // it starts again
}

TEST(Writer, NestedArraysObjectsAndLiterals) {
    Array rows;
    rows.Add(Object().Add("A", 1).Add("B", Value()))
        .Add(Object())
        .Add(Array().Add(true).Add(false).Add(nullptr).Add(Array()));
    EXPECT_EQ(Write(rows), R"([{"A":1,"B":null},{},[true,false,null,[]]])");
    EXPECT_EQ(Write(Value()), "null");
    EXPECT_EQ(Write(Object()), "{}");
}

// Number texts are written exactly as given, and the integer overloads of Add write the int64
// minimum, the uint64 maximum and a short in full.
TEST(Writer, NumberTextsAsGiven) {
    Array numbers;
    numbers.Add(Number("1.10"))
        .Add(Number("12345678901234567890"))
        .Add(Number("-0.5E-7"))
        .Add(Number("5.0"))
        .Add(std::numeric_limits<std::int64_t>::min())
        .Add(std::numeric_limits<std::uint64_t>::max())
        .Add(static_cast<short>(-3));
    EXPECT_EQ(Write(numbers),
              "[1.10,12345678901234567890,-0.5E-7,5.0,-9223372036854775808,18446744073709551615,-3]");
}

// EscapeJson escapes the field once and Write escapes the result again, so each backslash doubles.
// '/' is escaped only by Write, and bytes from 0x80 up pass through both unchanged.
TEST(Writer, RowTextsReachTheBodyEscapedTwice) {
    struct Case {
        std::string field;
        std::string body;
    } cases[] = {
        {"a\"b", R"("a\\\"b")"},
        {"a\\b", R"("a\\\\b")"},
        {"a\nb", R"("a\\nb")"},
        {"\x01", R"("\\u0001")"},
        {"a/b", R"("a\/b")"},
        {"\xE8", "\"\xE8\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Write(Value(json::EscapeJson(c.field))), c.body) << c.field;
}

}  // namespace
