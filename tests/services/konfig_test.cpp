/*
 * Checks CitajKonfig, which reads one key of one section from a JSON file named relative to the
 * current folder and returns its text or a failure message. When the requested name is
 * confQV.json, in any letter case and with any folder part, and no such file exists in the current
 * folder, it reads the file that KOLVIRA_CONFIG_FALLBACK names instead. The fixture switches the
 * current folder into one temporary folder and points the variable at a file in another, so every
 * test controls both places.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"
#include "services/helper.h"

namespace {

using test_support::EnvSetting;
using test_support::TempFolder;
using test_support::CurrentFolder;

const char* const kKonfig = R"({
  "udaljeno": {"sinhroApi": "10.1.1.5", "port": 21, "pauza": 5.0, "ukljucen": true,
               "nista": null, "objekat": {"a": "b"}, "niz": [1, 2], "sinhroApi": "drugi"},
  "FB": {"dbKonekcija": "baza2006"},
  "udaljeno": {"sinhroApi": "iz druge sekcije"}
}
)";

// The current folder holds the relative file, "rezerva" the fixed fallback's.
class CitajKonfigTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the environment variable and the current folder
    // are restored before the temporary folders are removed.
    test_support::TempFolder folder_;
    test_support::TempFolder rezerva_;
    // Kept optional so they are built in SetUp, after both temporary folders exist.
    std::optional<test_support::CurrentFolder> tekuci_;
    std::optional<test_support::EnvSetting> okruzenje_;
    THelper helper_;

    void SetUp() override {
        tekuci_.emplace(folder_.Path());
        // Only the path is set here; the fallback file itself is written just by the tests that
        // need it.
        okruzenje_.emplace("KOLVIRA_CONFIG_FALLBACK", RezervniFajl());
    }
    std::string RezervniFajl() const { return rezerva_.File("confQV.json"); }
};

// One reading case: file contents, the section and key asked for, and the expected outcome.
struct SlucajCitanja {
    const char* opis;
    const char* sadrzaj;
    const char* sekcija;
    const char* kljuc;
    bool uspeh;
    std::string ocekivano;  // the value on success, the message on failure
};

TEST_F(CitajKonfigTest, ValuesAndFailureTextsOfTheRelativeFile) {
    const SlucajCitanja slucajevi[] = {
        {"text", kKonfig, "udaljeno", "sinhroApi", true, "10.1.1.5"},
        {"number keeps its literal", kKonfig, "udaljeno", "port", true, "21"},
        {"5.0 stays 5.0", kKonfig, "udaljeno", "pauza", true, "5.0"},
        {"true", kKonfig, "udaljeno", "ukljucen", true, "true"},
        {"null", kKonfig, "udaljeno", "nista", true, "null"},
        {"object reads empty", kKonfig, "udaljeno", "objekat", true, ""},
        {"array reads empty", kKonfig, "udaljeno", "niz", true, ""},
        {"missing section", kKonfig, "zec", "server", false, "Sekcija zec ne postoji u fajlu confQV.json"},
        {"section differs in case", kKonfig, "fb", "dbKonekcija", false,
         "Sekcija fb ne postoji u fajlu confQV.json"},
        {"missing key", kKonfig, "FB", "dbKonekcijaUdaljena", false,
         "Kljuc dbKonekcijaUdaljena ne postoji unutar sekcije FB u fajlu confQV.json"},
        {"key differs in case", kKonfig, "FB", "DBKONEKCIJA", false,
         "Kljuc DBKONEKCIJA ne postoji unutar sekcije FB u fajlu confQV.json"},
        {"trailing line breaks", "{\"a\": {\"b\": \"c\"}}\r\n\t \n", "a", "b", true, "c"},
        {"ANSI byte passes", "{\"a\": {\"b\": \"\x9a\x8a\"}}", "a", "b", true, "\x9a\x8a"},
        {"escape comes back in ANSI", "{\"a\": {\"b\": \"\\u0161\\/\\\"\"}}", "a", "b", true, "\x9a/\""},
        {"number beyond a double keeps its literal", "{\"a\": {\"b\": 1e400, \"c\": \"d\"}}", "a", "b", true, "1e400"},
        {"such a number elsewhere leaves the file readable", "{\"x\": [-2E+999], \"a\": {\"c\": \"d\"}}", "a", "c",
         true, "d"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.opis);
        // Each case rewrites the same file before reading it.
        folder_.Write("confQV.json", s.sadrzaj);
        const auto rezultat = helper_.CitajKonfig(s.sekcija, s.kljuc, "confQV.json");
        // ASSERT stops a case whose outcome is wrong before its value or message is compared.
        ASSERT_EQ(rezultat->DajUspeh(), s.uspeh) << rezultat->DajPoruku();
        if (s.uspeh) {
            EXPECT_EQ(rezultat->DajVrednost(), s.ocekivano);
            EXPECT_EQ(rezultat->DajPoruku(), "");
        } else {
            EXPECT_EQ(rezultat->DajPoruku(), s.ocekivano);
            // On failure there is no value, and asking for it throws.
            EXPECT_THROW(rezultat->DajVrednost(), std::runtime_error);
        }
    }
}

// Only that these fail with some message is checked; a byte-order mark is rejected like any other
// leading text.
TEST_F(CitajKonfigTest, TextsThatAreNotOneJsonObjectFail) {
    const char* const slucajevi[] = {
        "\xEF\xBB\xBF{\"a\": {\"b\": \"c\"}}",  // UTF-8 byte-order mark
        "{\"a\": {\"b\": \"c\"}} x",            // trailing text
        "{\"a\": {\"b\": \"c\"}",               // truncated
        "",
        "[1]",                                  // root is not an object
        "{\"a\": 5}",                           // section is not an object
    };
    for (const char* sadrzaj : slucajevi) {
        SCOPED_TRACE(sadrzaj);
        folder_.Write("confQV.json", sadrzaj);
        const auto rezultat = helper_.CitajKonfig("a", "b", "confQV.json");
        EXPECT_FALSE(rezultat->DajUspeh());
        EXPECT_NE(rezultat->DajPoruku(), "");
    }
}

// Nothing is cached: the second read sees the rewritten file.
TEST_F(CitajKonfigTest, EveryCallReadsTheFileAnew) {
    folder_.Write("confQV.json", R"({"a": {"b": "prvi"}})");
    EXPECT_EQ(helper_.CitajKonfig("a", "b", "confQV.json")->DajVrednost(), "prvi");
    folder_.Write("confQV.json", R"({"a": {"b": "drugi"}})");
    EXPECT_EQ(helper_.CitajKonfig("a", "b", "confQV.json")->DajVrednost(), "drugi");
}

TEST_F(CitajKonfigTest, FixedFallbackServesAConfQvNameMissingHere) {
    rezerva_.Write("confQV.json", R"({"a": {"b": "iz rezerve"}})");
    // A folder of that name in the current folder does not count as the file.
    std::filesystem::create_directory(folder_.File("confQV.json"));
    for (const char* ime : {"confQV.json", "CONFQV.JSON", "podfolder/confqv.json"}) {
        SCOPED_TRACE(ime);
        EXPECT_EQ(helper_.CitajKonfig("a", "b", ime)->DajVrednost(), "iz rezerve");
        // Messages from the fallback name the fallback's full path rather than the name that was
        // passed.
        EXPECT_EQ(helper_.CitajKonfig("x", "b", ime)->DajPoruku(), "Sekcija x ne postoji u fajlu " + RezervniFajl());
        EXPECT_EQ(helper_.CitajKonfig("a", "y", ime)->DajPoruku(),
                  "Kljuc y ne postoji unutar sekcije a u fajlu " + RezervniFajl());
    }
}

// With no file anywhere, the message names the file exactly as passed.
TEST_F(CitajKonfigTest, MissingEverywhereNamesTheFileAsPassed) {
    EXPECT_EQ(helper_.CitajKonfig("a", "b", "confQV.json")->DajPoruku(), "Fajl confQV.json nije pronadjen.");
    // Another name never falls back, even with the fallback present.
    rezerva_.Write("confQV.json", R"({"a": {"b": "c"}})");
    // "drugi.json" is not the confQV.json name, so the fallback present by now is ignored.
    EXPECT_EQ(helper_.CitajKonfig("a", "b", "drugi.json")->DajPoruku(), "Fajl drugi.json nije pronadjen.");
}

}  // namespace
