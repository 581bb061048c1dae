/*
 * Checks the byte-string helpers of platform/text.h. Comparison and equality fold only ASCII
 * letters, and case changes leave bytes above 127 untouched. Trimming strips only blanks and
 * control bytes, and control-byte detection covers the bytes below the blank plus DEL.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

using platform::CompareText;

namespace {

// CompareText only promises a sign, so any result is reduced to -1, 0 or 1; for example -5 becomes
// -1 and 7 becomes 1.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(Text, CompareTextFoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Generalno", "GENERALNO", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"a", "B", -1},
        {"[", "a", 1},            // "[" sorts after the capital A that "a" folds to
        {"\xE8", "\xC8", 1},      // small and capital c with caron in windows-1250 differ
        {"x\x80", "X\x7F", 1},    // bytes above 127 compare unsigned
    };
    // A prefix sorts before the longer string ("ab" before "abc"), and two empty strings compare
    // equal.
    for (const auto& c : cases) EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.sign) << c.a << " / " << c.b;
}

TEST(Text, SameTextNeedsEqualLengthAndAsciiFoldedBytes) {
    EXPECT_TRUE(platform::SameText("baza2006", "BAZA2006"));
    EXPECT_FALSE(platform::SameText("a", "a "));
    EXPECT_FALSE(platform::SameText("\xE8", "\xC8"));
    EXPECT_TRUE(platform::SameText("", ""));
}

TEST(Text, CaseChangesLeaveBytesAbove127) {
    EXPECT_EQ(platform::UpperCase("\xE8" "a\x9A" "a-z"), "\xE8" "A\x9A" "A-Z");
    EXPECT_EQ(platform::LowerCase("\xC8" "A\x8A" "A-Z"), "\xC8" "a\x8A" "a-z");
}

TEST(Text, TrimRemovesBlanksAndControlCharactersOnly) {
    const std::string text = " \t\r\n\x01" "a b\xA0" " \n";
    // Trimming stops at the byte \xA0 because it is above 127, so only the blank and newline after
    // it go.
    EXPECT_EQ(platform::Trim(text), "a b\xA0");
    EXPECT_EQ(platform::TrimLeft(text), "a b\xA0 \n");
    EXPECT_EQ(platform::TrimRight(text), " \t\r\n\x01" "a b\xA0");
    EXPECT_EQ(platform::Trim(" \t "), "");
    EXPECT_EQ(platform::Trim(""), "");
}

TEST(Text, ControlCharactersAreTheBytesBelowTheBlankAndDel) {
    for (const std::string& text : {std::string("a\nb"), std::string("\r"), std::string("tab\t"), std::string("\x7F"),
                                    std::string("nul\0x", 5)}) {
        EXPECT_TRUE(platform::HasControlCharacter(text)) << text;
    }
    for (const char* text : {"", "plain text", "\xE8\xA0 above 127"}) EXPECT_FALSE(platform::HasControlCharacter(text)) << text;
}

}  // namespace
