/*
 * Checks conversion between UTF-8 and a single-byte code page chosen by KOLVIRA_CODEPAGE. With no
 * setting or an unknown name, WINDOWS-1250 is used; a known name selects that page. What cannot be
 * converted becomes '?', and threads converting at once do not disturb each other.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/env_setting.h"

using platform::AnsiToUtf8;
using platform::Utf8ToAnsi;
using test_support::EnvSetting;

namespace {

const std::string kSerbianUtf8 = "čćžšđ ČĆŽŠĐ";
const std::string kSerbian1250 = "\xE8\xE6\x9E\x9A\xF0 \xC8\xC6\x8E\x8A\xD0";

TEST(CodePage, SerbianLettersRoundTripInWindows1250) {
    const EnvSetting codePage("KOLVIRA_CODEPAGE", nullptr);
    EXPECT_EQ(platform::AnsiCodePage(), "WINDOWS-1250");
    EXPECT_EQ(Utf8ToAnsi(kSerbianUtf8), kSerbian1250);
    EXPECT_EQ(AnsiToUtf8(kSerbian1250), kSerbianUtf8);
    EXPECT_EQ(Utf8ToAnsi("€"), "\x80");
    EXPECT_EQ(AnsiToUtf8("plain ASCII"), "plain ASCII");
}

TEST(CodePage, WhatCannotBeConvertedBecomesQuestionMark) {
    const EnvSetting codePage("KOLVIRA_CODEPAGE", nullptr);
    struct Case {
        const char* input;
        const char* ansi;
    } toAnsi[] = {
        {"a日b", "a?b"},          // not in the code page
        {"\xF0\x9F\x98\x80!", "?!"},  // four-byte character
        {"a\xFF" "b", "a?b"},      // not UTF-8 at all
        {"a\xC4", "a?"},           // cut off inside a character
        {"\xE8\xE8", "??"},        // lead bytes without their continuation
    };
    // Each unmappable or malformed sequence turns into a single '?': a whole character, a stray
    // byte, a character cut off at the end, or each lead byte that lacks its continuation.
    for (const auto& c : toAnsi) EXPECT_EQ(Utf8ToAnsi(c.input), c.ansi) << c.input;
    EXPECT_EQ(AnsiToUtf8("x\x81y"), "x?y");  // a byte windows-1250 leaves undefined
}

TEST(CodePage, SettingChoosesTheCodePage) {
    {
        const EnvSetting codePage("KOLVIRA_CODEPAGE", "WINDOWS-1251");
        EXPECT_EQ(platform::AnsiCodePage(), "WINDOWS-1251");
        EXPECT_EQ(Utf8ToAnsi("жЖ"), "\xE6\xC6");
        EXPECT_EQ(AnsiToUtf8("\xE6"), "ж");
    }
    // An unknown name falls back to WINDOWS-1250 rather than failing, and conversion keeps working
    // with it.
    const EnvSetting unknown("KOLVIRA_CODEPAGE", "NO-SUCH-CODEPAGE");
    EXPECT_EQ(platform::AnsiCodePage(), "WINDOWS-1250");
    EXPECT_EQ(Utf8ToAnsi(kSerbianUtf8), kSerbian1250);
}

TEST(CodePage, ThreadsConvertIndependently) {
    const EnvSetting codePage("KOLVIRA_CODEPAGE", nullptr);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    // Even-numbered threads convert one way, with an unconvertible character appended so the '?'
    // path runs too, and odd-numbered threads the other way. Each thread counts mismatches in its
    // own slot of wrong, so no lock is needed.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 500; ++i) {
                const bool ok = t % 2 == 0 ? Utf8ToAnsi(kSerbianUtf8 + "a日") == kSerbian1250 + "a?"
                                           : AnsiToUtf8(kSerbian1250) == kSerbianUtf8;
                wrong[t] += ok ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
