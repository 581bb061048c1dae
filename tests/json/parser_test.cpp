/*
 * Parse turns text into a Value tree. Numbers keep their literal text, objects keep members in
 * text order including repeated names, and strings come back in the ANSI code page. Write renders
 * a parsed value in the writer's own form. Text that is not exactly one JSON value, or that nests
 * too deeply, throws json::ParseError naming the byte offset.
 */
#include "json/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "json/errors.h"
#include "json/writer.h"

namespace {

using json::Parse;
using json::Value;

// Integers beyond 64 bits and forms such as 1.10, 5.0 and -0 are kept as written, while GetInt
// still reads a number text that fits.
TEST(Parser, NumbersKeepTheirLiteralText) {
    const Value v = Parse(R"({"a":12345678901234567890,"b":1.10,"c":5.0,"d":-0,"e":1.5E-7,)"
                          R"("f":123456789012345678901234567890,"g":21})");
    const auto& o = v.AsObject();
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"a", "12345678901234567890"}, {"b", "1.10"}, {"c", "5.0"}, {"d", "-0"},
        {"e", "1.5E-7"}, {"f", "123456789012345678901234567890"}, {"g", "21"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(o.GetNumberText(c.name), c.text);
        EXPECT_TRUE(o.Get(c.name).IsNumber()) << "a number stays a number, not a string";
    }
    EXPECT_EQ(o.GetInt("g"), 21);
}

// Numbers are only kept as text, so one beyond a double's range reads like any other.
TEST(Parser, NumbersBeyondADoubleKeepTheirLiteralText) {
    // A '1' followed by 400 zeros, far beyond a double's range.
    const std::string dugacak = "1" + std::string(400, '0');
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"1e400", "1e400"},
        {"-1.5E+400", "-1.5E+400"},
        {"1e-400", "1e-400"},
        {dugacak, dugacak},
        {"-" + dugacak + ".5e999", "-" + dugacak + ".5e999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each literal appears as a member, inside an array and inside a string, so only the
        // number positions may be read as numbers and Write must give the array's text back
        // exactly.
        const Value v = Parse(R"({"s":"1e400 \"2e999\"","n":)" + c.text + R"(,"a":[3,)" + c.text + "]}");
        const auto& o = v.AsObject();
        EXPECT_EQ(o.GetString("s"), "1e400 \"2e999\"") << "a number inside a string stays text";
        EXPECT_EQ(o.GetNumberText("n"), c.literal);
        EXPECT_EQ(Write(o.Get("a")), "[3," + c.literal + "]");
    }
}

// A malformed text is refused with the same message, offset included, whether a number
// beyond a double stands before its fault or an ordinary one of the same length.
TEST(Parser, MalformedTextsAreRefusedAtTheirOffsetBehindAnyNumber) {
    // Returns the ParseError message, or "parsed" when nothing is thrown, so a text that wrongly
    // parses fails the comparison.
    const auto message = [](const std::string& text) {
        try {
            Parse(text);
        } catch (const json::ParseError& e) {
            return e.Message();
        }
        return std::string("parsed");
    };
    // Each tail has a fault after a valid first element. "12345" and "1e400" are both five
    // characters long, so the offsets match and the two messages must be identical.
    for (const char* tail : {"01]", "1.]", "-]", "1e5e]", "2]x", "2 3]", "\"a\"1]", "1-2]", "tru1]", "0x1]"}) {
        SCOPED_TRACE(tail);
        const std::string ordinary = message(std::string("[12345,") + tail);
        EXPECT_NE(ordinary, "parsed");
        EXPECT_EQ(message(std::string("[1e400,") + tail), ordinary);
    }
}

// Repeated names are kept as separate members: lookup by name answers with the first one, Members
// lists all three in text order, and Write gives all of them back.
TEST(Parser, RepeatedNamesKeptInOrderAndFirstAnswersLookup) {
    const Value v = Parse(R"({"FB":{"dbKonekcija":"prva"},"x":1,"FB":{"dbKonekcija":"druga"}})");
    const auto& o = v.AsObject();
    ASSERT_EQ(o.Size(), 3u);
    EXPECT_EQ(o.GetObject("FB").GetString("dbKonekcija"), "prva");
    EXPECT_EQ(o.Members()[2].name, "FB");
    EXPECT_EQ(Write(v), R"({"FB":{"dbKonekcija":"prva"},"x":1,"FB":{"dbKonekcija":"druga"}})");
    EXPECT_EQ(o.Find("fb"), nullptr) << "names compare case-sensitively";
}

TEST(Parser, NestedLookups) {
    const Value v = Parse(R"({"redovi":[{"SIFRA_ROBE":345,"KOLICINA":10.5,"PROS_CENA":""}],)"
                          R"("udaljeno":{"sinhroApi":"10.0.0.1","port":"21"}})");
    const auto& o = v.AsObject();
    EXPECT_EQ(o.GetObject("udaljeno").GetString("sinhroApi"), "10.0.0.1");
    const auto& row = o.GetArray("redovi").Items().at(0).AsObject();
    EXPECT_EQ(row.GetNumberText("KOLICINA"), "10.5");
    EXPECT_EQ(row.GetString("PROS_CENA"), "");
    EXPECT_EQ(Write(row.Get("PROS_CENA")), R"("")");
}

// Any kind may stand at the root, and space, tab, CR and LF around it are skipped.
TEST(Parser, AnyValueMayBeTheRootWithWhitespaceAround) {
    struct Case {
        const char* text;
        Value::Kind kind;
    } cases[] = {
        {"{}\r\n\t ", Value::Kind::Object}, {" [] ", Value::Kind::Array},
        {"null", Value::Kind::Null},        {"\"x\"", Value::Kind::String},
        {"\n5\n", Value::Kind::Number},      {"false", Value::Kind::Bool},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text).GetKind(), c.kind) << c.text;
}

// Each text fails as a whole: it is empty, unclosed, followed by more text, has a trailing comma,
// a missing colon, single quotes, a leading zero, a bare dot, a partial literal, a comment, a raw
// NUL, a byte-order mark, a lone surrogate escape or a raw control byte in a string, or is an
// unclosed run of brackets.
TEST(Parser, TextThatIsNotOneValueIsAParseError) {
    const std::string deep(100000, '[');
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"a":1)",
        R"({"a":"abc)",
        "{}x",
        "{} {}",
        "[1,]",
        R"({"a" 1})",
        R"({'a':1})",
        R"({"a":01})",
        R"({"a":1.})",
        "nul",
        "/* note */{}",
        std::string("{}\0x", 4),
        std::string("{\"a\":\"") + '\0' + "\"}",
        "\xEF\xBB\xBF{}",  // UTF-8 byte-order mark read in the ANSI code page
        R"(["\uD800"])",   // lone surrogate
        "{\"a\":\"\x01\"}",
        deep,
    };
    for (const auto& text : cases) {
        // Only the first 40 characters are printed, so the long bracket case stays readable.
        EXPECT_THROW(Parse(text), json::ParseError) << text.substr(0, 40);
    }
}

// Exactly kMaxDepth nested arrays parse and one more level fails, with a message that contains
// "deeper".
TEST(Parser, NestingDepthIsLimited) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(Parse(nested(json::kMaxDepth)));
    try {
        Parse(nested(json::kMaxDepth + 1));
        FAIL() << "too deep a text parsed";
    } catch (const json::ParseError& e) {
        EXPECT_NE(e.Message().find("deeper"), std::string::npos) << e.Message();
    }
}

// The offset is the zero-based byte position of the first bad character: in "{}x" the 'x' stands
// at 2.
TEST(Parser, ErrorMessageNamesTheOffset) {
    try {
        Parse("{}x");
        FAIL();
    } catch (const json::ParseError& e) {
        EXPECT_EQ(e.Message().rfind("Invalid JSON at offset 2: ", 0), 0u) << e.Message();
    }
}

// The system's code page is windows-1250 unless the environment names another.
TEST(Parser, TextsComeBackInTheAnsiCodePage) {
    const Value v = Parse(R"({"\u010Dvor":"\u010D)" "\xE8" R"(","\u00E9":1,"cjk":"\u4E2D","nul":"\u0000",)"
                          R"("esc":"a\/b\"c\\d\n"})");
    const auto& o = v.AsObject();
    EXPECT_EQ(o.Members()[0].name, "\xE8vor");
    EXPECT_EQ(o.GetString("\xE8vor"), "\xE8\xE8") << "an escape and a raw ANSI byte give the same byte";
    EXPECT_EQ(o.Members()[1].name, "\xE9");
    EXPECT_EQ(o.GetString("cjk"), "?") << "a character outside the code page is replaced, not dropped";
    EXPECT_EQ(o.GetString("nul"), std::string(1, '\0'));
    EXPECT_EQ(o.GetString("esc"), "a/b\"c\\d\n");
}

// Write escapes '/' as '\/' and keeps the number text 10.50 as read, so writing a parsed value
// need not reproduce the input text exactly.
TEST(Parser, ValueWrittenBackAsTheWriterWritesIt) {
    const Value v = Parse(R"({"rezultat":"a/b\"c","n":10.50,"o":{"k":[1,true,null]}})");
    const auto& o = v.AsObject();
    EXPECT_EQ(Write(o.Get("rezultat")), R"("a\/b\"c")");
    EXPECT_EQ(Write(o.Get("n")), "10.50");
    EXPECT_EQ(Write(o.Get("o")), R"({"k":[1,true,null]})");
}

}  // namespace
