/*
 * Checks the mapping between message-type texts and integer codes. Text lookup matches the whole
 * string with ASCII letter case ignored. Each code from 0 to 14 converts to its text and back, and
 * any other text or code fails with the message "Los tip poruke".
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "paketi/zec/tip_poruke.h"
#include "platform/exception.h"

namespace {

// Runs fn and returns the message of the platform::Exception it throws, or an empty string if
// nothing is thrown, so a missing error fails the comparison.
std::string Greska(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const platform::Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(TipPorukeTest, TextsMatchWholeIgnoringTheCaseOfAsciiLettersOnly) {
    const struct {
        std::string tekst;
        int tip;  // -1: "Los tip poruke"
    } slucajevi[] = {
        {"prijava", 0},      {"PRIJAVA", 0},          {"Prijava", 0},     {"STANJESINHRO", 12},
        {"uploaddb", 4},     {"prijavaGreske", 14},   {"prijava ", -1},   {" update", -1},
        {"", -1},            {"prijav\xe8", -1},      {"sinhro", -1},
    };
    for (const auto& s : slucajevi) {
        if (s.tip < 0)
            EXPECT_EQ(Greska([&] { TekstUTipPoruke(s.tekst); }), "Los tip poruke") << s.tekst;
        else
            EXPECT_EQ(TekstUTipPoruke(s.tekst), s.tip) << s.tekst;
    }
}

TEST(TipPorukeTest, EveryCodeGoesToItsTextAndBackAndNoOtherCodeHasOne) {
    for (int tip = 0; tip <= 14; ++tip) EXPECT_EQ(TekstUTipPoruke(TipPorukeUTekst(tip)), tip);
    EXPECT_EQ(TipPorukeUTekst(0), "prijava");
    EXPECT_EQ(TipPorukeUTekst(14), "prijavaGreske");
    for (const int tip : {-1, 15}) EXPECT_EQ(Greska([&] { TipPorukeUTekst(tip); }), "Los tip poruke") << tip;
}

}  // namespace
