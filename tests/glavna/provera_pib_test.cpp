// The tax-number check against the fake central service.
#include <chrono>
#include <fstream>

#include "services/http_timeouts.h"
#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

// The limit under test ends a check within a second; the bound takes a busy machine, and
// what would end the check without that limit comes much later (the window's deadline
// lengthened to ten minutes, a minute of trickling).
constexpr auto kGranica = std::chrono::seconds(30);

class ProveraPibTest : public ShellTest {
protected:
    ProveraPibTest() {
        platform::MainThread::Install(&glavna_);
        Napravi();
    }

    // Passes once, so that a failing case shows as a change to false.
    void Prodji() {
        prodavnica.Service().SetReply("/sinhro/pib", fakes::Reply::Body(R"({"result":"DA"})"));
        forma->ProveraPib();
        ASSERT_TRUE(forma->ApiOk());
    }

    std::string Adresa() const { return "http://127.0.0.1:" + std::to_string(prodavnica.Service().Port()); }

    platform::HeadlessMainThread glavna_;
};

TEST_F(ProveraPibTest, ReplyDecidesTheFlagAndTheLine) {
    struct Slucaj {
        fakes::Reply odgovor;
        bool prolazi;
        std::string linija;  // "" for none
    };
    const std::string razlika = "Dobio je od RestAPI da se pibovi razlikuju : lokalni pib: 101883562 server pib: ";
    const Slucaj slucajevi[] = {
        {fakes::Reply::Body(R"({"result":"DA"})"), true, ""},
        {fakes::Reply::Body(R"({"result":"da"})"), true, ""},
        {fakes::Reply::Body(R"({"result":"101883562"})"), true, ""},
        {fakes::Reply::Body(R"({"result":101883562})"), true, ""},
        {fakes::Reply::Body(R"({"result":"999"})"), false, razlika + "999 na " + Adresa()},
        {fakes::Reply::Body(R"({"result":{"a":1}})"), false, razlika + " na " + Adresa()},
        {fakes::Reply::Body(R"({"result":true})"), false, razlika + "true na " + Adresa()},
        {fakes::Reply::Body(R"({"result":null})"), false, razlika + "null na " + Adresa()},
        {fakes::Reply::Body(R"({"nesto":"DA"})"), false, ""},
        {fakes::Reply::Body("nije json"), false, ""},
        {fakes::Reply::With(500, "{}"), false,
         "Rest nije odgovorio, lokalni pib:101883562 na " + Adresa() + ", proverite confqv.json"},
    };
    for (const auto& s : slucajevi) {
        Prodji();
        const auto linijaPre = prodavnica.Log().Lines().size();
        prodavnica.Service().SetReply("/sinhro/pib", s.odgovor);
        forma->ProveraPib();
        EXPECT_EQ(forma->ApiOk(), s.prolazi) << s.odgovor.body;
        const auto linije = prodavnica.Log().Lines();
        if (s.linija.empty()) {
            EXPECT_EQ(linije.size(), linijaPre) << s.odgovor.body;
        } else {
            ASSERT_EQ(linije.size(), linijaPre + 1) << s.odgovor.body;
            EXPECT_TRUE(linije.back().ends_with(s.linija)) << linije.back();
        }
    }
    const auto zahtev = prodavnica.Service().Requests().back();
    EXPECT_EQ(zahtev.path, "/sinhro/pib");
    EXPECT_EQ(zahtev.body, R"({"pib":"101883562"})");
}

TEST_F(ProveraPibTest, UnreadableAddressKeepsThePreviousResult) {
    Prodji();
    std::ofstream(prodavnica.Root() + "/confQV.json") << R"({"udaljeno": {"sinhroApi": "127.0.0.1"}})";
    forma->ProveraPib();
    EXPECT_TRUE(forma->ApiOk());
}

TEST_F(ProveraPibTest, SilentServiceHoldsTheCheckNoLongerThanTheTimeOuts) {
    const HttpTimeouts prethodni = CurrentHttpTimeouts();
    SetHttpTimeouts({.connect = std::chrono::milliseconds(1000), .stalled = std::chrono::milliseconds(500),
                     .mainThread = std::chrono::minutes(10)});
    Prodji();
    prodavnica.Service().SetReply("/sinhro/pib", fakes::Reply::Silence());
    const auto pocetak = std::chrono::steady_clock::now();
    forma->ProveraPib();
    EXPECT_LT(std::chrono::steady_clock::now() - pocetak, kGranica);
    EXPECT_FALSE(forma->ApiOk());
    EXPECT_TRUE(prodavnica.Log().HasEnding(", proverite confqv.json"));
    SetHttpTimeouts(prethodni);
}

// A byte every 100 ms is never a stall; the check's own short deadline ends it, however
// long the deadline of the other requests is.
TEST_F(ProveraPibTest, TricklingServiceHoldsTheCheckNoLongerThanItsShortDeadline) {
    using std::chrono::milliseconds;
    const HttpTimeouts prethodni = CurrentHttpTimeouts();
    SetHttpTimeouts({.connect = milliseconds(2000), .stalled = milliseconds(1000), .total = milliseconds(600000),
                     .mainThread = milliseconds(1000)});
    Prodji();
    prodavnica.Service().SetReply("/sinhro/pib", fakes::Reply::Trickle(std::string(600, ' ') + R"({"result":"DA"})",
                                                                    milliseconds(100)));
    const auto pocetak = std::chrono::steady_clock::now();
    forma->ProveraPib();
    EXPECT_LT(std::chrono::steady_clock::now() - pocetak, kGranica);
    EXPECT_FALSE(forma->ApiOk());
    EXPECT_TRUE(prodavnica.Log().HasEnding(", proverite confqv.json"));
    SetHttpTimeouts(prethodni);
}

}  // namespace
}  // namespace glavna_test
