#include "json/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json::EscapeJson;

TEST(EscapeJson, NamedEscapesQuoteAndBackslash) {
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"\b", R"(\b)"}, {"\t", R"(\t)"}, {"\n", R"(\n)"}, {"\f", R"(\f)"}, {"\r", R"(\r)"},
        {"a\"b", R"(a\"b)"}, {"a\\b", R"(a\\b)"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeJson(c.text), c.escaped) << c.text;
}

TEST(EscapeJson, OtherControlCharactersAsUpperCaseUnicodeEscape) {
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {std::string(1, '\0'), R"(\u0000)"},
        {"\x01", R"(\u0001)"},
        {"\x0B", R"(\u000B)"},
        {"\x1B", R"(\u001B)"},
        {"\x1F", R"(\u001F)"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeJson(c.text), c.escaped);
}

TEST(EscapeJson, SlashDeleteAndAnsiBytesUnchanged) {
    const std::string text = "a/b\x7F\x80\xE8\xFF ~";
    EXPECT_EQ(EscapeJson(text), text);
}

}  // namespace
