// The endpoints against the fake central service: how every kind of reply reads, and
// what the fake answers from its state tables.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/central_service.h"
#include "fakes/state_file.h"
#include "json/writer.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/statusi_provere.h"
#include "restapi/zahtev_dohvati.h"
#include "services/http_timeouts.h"
#include "support/closed_port.h"

namespace {

// SetUp sets the timeouts before starting the service. TearDown restores the default
// HttpTimeouts{} so later tests do not inherit them.
class OdgovoriTest : public testing::Test {
protected:
    // Long enough that a loaded machine running the fake under a sanitizer never stalls
    // by itself; the silent reply still ends within seconds.
    void SetUp() override {
        SetHttpTimeouts({.connect = std::chrono::milliseconds(2000), .stalled = std::chrono::milliseconds(3000)});
        servis_.Start();
    }
    void TearDown() override { SetHttpTimeouts(HttpTimeouts{}); }

    // Sends a real HTTP request to the running service's base address.
    restapi::OdgovorServisa Posalji(const std::string& putanja, const json::Object& zahtev) {
        return restapi::Posalji(helper_, servis_.BaseAddress(), putanja, zahtev);
    }

    fakes::CentralService servis_;
    THelper helper_;
};

// Each case sets the service's reply for the check path and then sends a real request. An object
// reply is kept as written, with duplicate names and their order. An empty body, an array or a
// non-JSON body all read as success with an empty object. A leading byte order mark is dropped. A
// status of 500, silence and a dropped connection all fail.
TEST_F(OdgovoriTest, EveryKindOfReply) {
    const struct {
        const char* naziv;
        fakes::Reply odgovor;
        std::optional<std::string> procitano;  // the reply object's text; none: a failure
        const char* poruka;                    // part of the failure's message
    } slucajevi[] = {
        {"object", fakes::Reply::Body(R"({"b":"RED","a":"","b":7})"), R"({"b":"RED","a":"","b":7})", ""},
        {"empty body", fakes::Reply::Body(""), "{}", ""},
        {"byte order mark", fakes::Reply::Body("\xEF\xBB\xBF{\"g\":\"\"}"), R"({"g":""})", ""},
        {"array", fakes::Reply::Body(R"([{"g":""}])"), "{}", ""},
        {"not JSON", fakes::Reply::Body("<html>greska</html>"), "{}", ""},
        {"status 500", fakes::Reply::With(500, R"({"g":""})"), std::nullopt, "500"},
        {"silence", fakes::Reply::Silence(), std::nullopt, "nothing moved for 3000 ms"},
        {"dropped connection", fakes::Reply::Drop(), std::nullopt, ""},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        servis_.SetReply(restapi::kProvera, s.odgovor);
        const auto odgovor = Posalji(restapi::kProvera, restapi::ZahtevProvera({"g"}));
        // The failure message is printed to help diagnose a wrong success flag.
        EXPECT_EQ(odgovor.DajUspeh(), s.procitano.has_value()) << odgovor.DajPoruku();
        if (s.procitano) {
            EXPECT_EQ(json::Write(odgovor.DajVrednost()), *s.procitano);
        } else {
            EXPECT_NE(odgovor.DajPoruku().find(s.poruka), std::string::npos) << odgovor.DajPoruku();
            // Checked separately because find("") matches any message, even an empty one.
            EXPECT_FALSE(odgovor.DajPoruku().empty());
            EXPECT_THROW(odgovor.DajVrednost(), std::runtime_error);
        }
    }
    // Nothing listens on this port, so the connection is refused; that is a failure like any
    // other.
    const std::string zatvoren = "http://127.0.0.1:" + std::to_string(test_support::ClosedLoopbackPort());
    const auto odbijen = restapi::Posalji(helper_, zatvoren, restapi::kPib, restapi::ZahtevPib("1"));
    EXPECT_FALSE(odbijen.DajUspeh());
    EXPECT_THROW(odbijen.DajVrednost(), std::runtime_error);
}

TEST_F(OdgovoriTest, TheFakeAnswersFromItsStateTables) {
    // Fills the service's tables: verdicts per GUID, totals, customer verdicts, deleted GUIDs and
    // rows.
    fakes::LoadState(servis_.State(), R"({
        "provera": {"G1": "", "G2": "START", "G3": 5, "G4": null},
        "pazarTotal": {"G1": 1234.56},
        "proveriKomitenta": {"9": "Blokiran"},
        "dohvati": [{"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 7, "GODINA": 2025, "KOLICINA": 10.5, "NAZIV": "x"},
                    {"SIFRA_MAGACINA": "12", "SIFRA_ROBE": "8", "GODINA": "2024", "KOLICINA": null}]})");
    const struct {
        const char* putanja;
        json::Object zahtev;
        const char* odgovor;
    } slucajevi[] = {
        {restapi::kProvera, restapi::ZahtevProvera({"G4", "G1", "X", "G3", "G2"}), R"({"G4":null,"G1":"","X":"NP","G3":5,"G2":"START"})"},
        {restapi::kPazarTotal, restapi::ZahtevGuid("G1"), R"({"pazar":1234.56})"},
        {restapi::kPazarTotal, restapi::ZahtevGuid("G2"), "{}"},
        {restapi::kProveriKomitenta, restapi::ZahtevKomitent(9), R"({"rezultat":"Blokiran"})"},
        {restapi::kProveriKomitenta, restapi::ZahtevKomitent(1), R"({"rezultat":""})"},
        {restapi::kDohvati, restapi::ZahtevDohvati(12, std::nullopt, 2025, {7, 8, 7}),
         R"({"redovi":[{"SIFRA_MAGACINA":12,"SIFRA_ROBE":7,"GODINA":2025,"KOLICINA":10.5,"NAZIV":"x"}]})"},
        {restapi::kBrisiPazar, restapi::ZahtevGuid("G3"), "{}"},
        {restapi::kPib, restapi::ZahtevPib("101883562"), R"({"result":"101883562"})"},
        {restapi::kInsert, json::Object().Add("G~1", json::Object()), "{}"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.putanja);
        const auto odgovor = Posalji(s.putanja, s.zahtev);
        ASSERT_TRUE(odgovor.DajUspeh()) << odgovor.DajPoruku();
        EXPECT_EQ(json::Write(odgovor.DajVrednost()), s.odgovor);
    }
    EXPECT_EQ(servis_.State().DeletedGuids(), std::vector<std::string>{"G3"});

    // Every request is kept as it came: path, headers and the bytes of its body.
    const auto primljeni = servis_.Requests();
    // One recorded request per case, in the order sent.
    ASSERT_EQ(primljeni.size(), std::size(slucajevi));
    EXPECT_EQ(primljeni[0].path, "/sinhro/provera");
    EXPECT_EQ(primljeni[0].body, R"({"Provera":["G4","G1","X","G3","G2"]})");
    EXPECT_EQ(primljeni[0].Header("Content-Type"), "application/json; charset=utf-8");

    // The batch of an insert's group ("G~1") is held and left out until it has a
    // verdict; once deleted, it did not arrive, like any GUID the service never held.
    EXPECT_EQ(json::Write(Posalji(restapi::kProvera, restapi::ZahtevProvera({"G", "Z"})).DajVrednost()),
              R"({"Z":"NP"})");
    ASSERT_TRUE(Posalji(restapi::kBrisiPazar, restapi::ZahtevGuid("G")).DajUspeh());
    EXPECT_EQ(json::Write(Posalji(restapi::kProvera, restapi::ZahtevProvera({"G", "Z"})).DajVrednost()),
              R"({"G":"NP","Z":"NP"})");

    // An entry for "*" answers for every GUID without one of its own.
    servis_.State().SetVerdict("*", R"("RED")");
    servis_.State().SetTotal("*", "7");
    // G1 keeps its own empty verdict, and only Y falls back to "*".
    EXPECT_EQ(json::Write(Posalji(restapi::kProvera, restapi::ZahtevProvera({"G1", "Y"})).DajVrednost()),
              R"({"G1":"","Y":"RED"})");
    EXPECT_EQ(json::Write(Posalji(restapi::kPazarTotal, restapi::ZahtevGuid("Y")).DajVrednost()), R"({"pazar":7})");
}

TEST_F(OdgovoriTest, RepeatedNamesOfARequestAreKeptInOrder) {
    json::Object zahtev;
    zahtev.Add("G~1", json::Object().Add("PRE", json::Object().Add("PRENOS", "a").Add("PRENOS", "b")));
    ASSERT_TRUE(Posalji(restapi::kInsert, zahtev).DajUspeh());
    // The body is parsed from the recorded bytes. members holds name and value pairs in order, so
    // both PRENOS entries survive the request.
    const auto telo = servis_.Requests().at(0).Json();
    ASSERT_TRUE(telo.has_value());
    const auto& pre = (*telo)["G~1"]["PRE"];
    ASSERT_EQ(pre.members.size(), 2u);
    EXPECT_EQ(pre.members[0].first, "PRENOS");
    EXPECT_EQ(pre.members[0].second.text, "a");
    EXPECT_EQ(pre.members[1].second.text, "b");
}

}  // namespace
