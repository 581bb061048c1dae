// Reading the replies: statuses, the takings total and the customer verdict.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/parser.h"
#include "platform/exception.h"
#include "restapi/iznos_pazara.h"
#include "restapi/presuda_komitenta.h"
#include "restapi/statusi_provere.h"

namespace {

// Every case text is a JSON object, so taking it as an object always succeeds here.
json::Object Odgovor(const std::string& tekst) { return json::Parse(tekst).AsObject(); }

TEST(StatusiProvere, StartAndRedWaitOtherTextsAndNumbersGoToTheCallerOthersAreSkipped) {
    const auto odgovor = Odgovor(
        R"({"g1":"","g2":"greska","g3":"start","g4":"ReD","g5":5,"g6":null,"g7":{},"g8":"NP","g9":[1],"g10":true})");
    std::vector<std::pair<std::string, std::string>> reakcije;
    // The callback gets each string or number status in document order, with numbers as text
    // ("5"). "start" and "red" are skipped whatever their case. Null, object, array and boolean
    // members never reach the callback.
    restapi::ProcitajStatuse(odgovor, [&](const std::string& guid, const std::string& status) {
        reakcije.emplace_back(guid, status);
    });
    const std::vector<std::pair<std::string, std::string>> ocekivano = {
        {"g1", ""}, {"g2", "greska"}, {"g5", "5"}, {"g8", "NP"}};
    EXPECT_EQ(reakcije, ocekivano);
    // The comparison ignores case but not a trailing space.
    EXPECT_TRUE(restapi::JeStatus("np", "NP"));
    EXPECT_FALSE(restapi::JeStatus("NP ", "NP"));
}

// The amount is read from the number's text, not through a double, so 0.30000000000000004 gives
// exactly 3000. A fifth decimal that ties rounds to even: 1.23455 is 12345.5, which becomes 12346,
// and 1.23445 is 12344.5, which becomes 12344. A string, null, a differently cased key or a
// missing key gives nullopt.
TEST(IznosPazara, TheNumberTextExactlyInTenThousandths) {
    const struct {
        const char* odgovor;
        std::optional<std::int64_t> iznos;
    } slucajevi[] = {
        {R"({"pazar":1234.56})", 12345600},
        {R"({"pazar":0})", 0},
        {R"({"pazar":-0.5})", -5000},
        {R"({"pazar":0.1})", 1000},
        {R"({"pazar":0.30000000000000004})", 3000},
        {R"({"pazar":1.23455})", 12346},  // a tie goes to the even digit
        {R"({"pazar":1.23445})", 12344},
        {R"({"pazar":1.234451})", 12345},
        {R"({"pazar":-1.23455})", -12346},
        {R"({"pazar":1.2e3})", 12000000},
        {R"({"pazar":15E-1})", 15000},
        {R"({"pazar":5e-5})", 0},
        {R"({"pazar":6e-5})", 1},
        {R"({"pazar":0e300})", 0},
        {R"({"pazar":922337203685477.5807})", INT64_MAX},
        {R"({"pazar":-922337203685477.5808})", INT64_MIN},
        {R"({"pazar":"1234.56"})", std::nullopt},
        {R"({"pazar":null})", std::nullopt},
        {R"({"Pazar":1})", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.odgovor);
        EXPECT_EQ(restapi::IznosPazara(Odgovor(s.odgovor)), s.iznos);
    }
    // One ten-thousandth past INT64_MAX, or 1e20, throws ConvertError instead of clamping.
    for (const char* prevelik : {R"({"pazar":922337203685477.5808})", R"({"pazar":1e20})"}) {
        SCOPED_TRACE(prevelik);
        EXPECT_THROW(restapi::IznosPazara(Odgovor(prevelik)), platform::ConvertError);
    }
}

// A JSON string comes back unescaped, and any other value comes back as its written text. With
// duplicate keys the first "rezultat" counts. With no "rezultat" key, the whole object's text
// comes back.
TEST(PresudaKomitenta, OnlyAnEmptyJsonTextAccepts) {
    const struct {
        const char* odgovor;
        const char* presuda;
    } slucajevi[] = {
        {R"({"rezultat":""})", ""},
        {R"({"rezultat":"Blokiran \"kupac\""})", "Blokiran \"kupac\""},
        {R"({"rezultat":5})", "5"},
        {R"({"rezultat":12})", "12"},
        {R"({"rezultat":true})", "true"},
        {R"({"rezultat":null})", "null"},
        {R"({"rezultat":{}})", "{}"},
        {R"({"rezultat":"","rezultat":"x"})", ""},
        {"{}", "{}"},
        {R"({"Rezultat":""})", R"({"Rezultat":""})"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.odgovor);
        EXPECT_EQ(restapi::PresudaKomitenta(Odgovor(s.odgovor)), s.presuda);
    }
}

}  // namespace
