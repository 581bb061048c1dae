// The broker client against the real RabbitMQ when a connection attempt breaks off
// before it connects: settings missing or half written, the bridge missing, or the
// identity unreadable while the database is down. Once mended, the client connects,
// consumes the queue it declared, and an operator's request is answered. And a stop
// that comes while the connection is being made: the connection made after it never
// consumes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/zec.h"
#include "support/amqp_client.h"
#include "support/datamodules/prosledjivac.h"
#include "support/env_setting.h"
#include "support/rabbit_node.h"
#include "support/services.h"
#include "support/shop.h"
#include "zec_cekanje.h"

namespace {

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using test_support::Services;
using test_support::Shop;
using zec_test::Sacekaj;

// Two passes of the supervision, ten seconds each, and the time to connect.
constexpr auto kDvaProlaza = 30s;

// The agent's broker account and the operator allowed to send requests.
struct Nalog {
    int port;
    std::string korisnik, lozinka, operater, operaterLozinka;
};

Nalog DeljeniBroker() {
    const auto& s = Services();
    return {std::stoi(s.amqpPort), s.amqpUser, s.amqpPassword, s.amqpOperatorUser, s.amqpOperatorPassword};
}

std::string NoviGuid() {
    static int broj = 0;
    return "{POKUSAJ-" + std::to_string(::getpid()) + "-" + std::to_string(++broj) + "}";
}

class PokusajZeca : public ::testing::Test {
protected:
    // With its own broker node, for tests that stop and start the broker.
    explicit PokusajZeca(bool sopstveniBroker = false)
        : cvor(sopstveniBroker ? std::make_unique<test_support::RabbitNode>() : nullptr),
          nalog(cvor ? Nalog{cvor->Port(), cvor->User(), cvor->Password(), cvor->User(), cvor->Password()}
                     : DeljeniBroker()),
          guid(NoviGuid()),
          prodavnica({.databases = test_support::ShopDatabases::Local, .centralService = false, .guid = guid}) {
        PisiZec();
    }
    ~PokusajZeca() override {
        TZec::Resetuj();
        if (cvor) return;
        try {
            Operater().DeleteQueue(Red());  // durable on the shared broker
        } catch (...) {
        }
    }

    // Section "zec" whole, as the shop has it.
    void PisiZec() {
        prodavnica.Config()
            .Set("zec", "server", "127.0.0.1")
            .Set("zec", "port", std::to_string(nalog.port))
            .Set("zec", "user", nalog.korisnik)
            .Set("zec", "pass", nalog.lozinka)
            .Set("zec", "posiljaoci", nalog.operater)
            .Set("zec", "heartbeat", "5");
        prodavnica.WriteConfig();
    }

    AmqpClient Operater() const { return AmqpClient({"127.0.0.1", nalog.operater, nalog.operaterLozinka, nalog.port}); }

    std::string Red() const { return guid + ".TQ"; }

    // Connected, with the shop's queue declared on the broker.
    bool Slusa(AmqpClient& operater, std::chrono::seconds rok) {
        return Sacekaj([&] { return TZec::Konektovan() && operater.ReadyMessages(Red()) >= 0; }, rok);
    }

    // Connected within two supervision passes, and a log request to the shop's queue is
    // answered: without an executor the agent answers it with a failure, which shows
    // that the queue is consumed.
    void SlusaIOdgovara() {
        AmqpClient operater = Operater();
        ASSERT_TRUE(Slusa(operater, kDvaProlaza)) << Zapis();
        const std::string odgovori = operater.ReplyQueue();
        operater.SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}});
        const auto odgovor = operater.Next(15s, [&](const AmqpMessage& m) { return m.routingKey == odgovori; });
        ASSERT_TRUE(odgovor) << Zapis();
        EXPECT_EQ(odgovor->Header("operacija"), "uploadFiles");
        EXPECT_EQ(LosaPosleKvara(), 1) << Zapis();
    }

    // How often the supervision judged the connection bad after the last attempt broke
    // off: once, in the pass that made the attempt again. The failure must not be held
    // against the connection that attempt made: a pass running while its callbacks
    // arrive would tear it down.
    long LosaPosleKvara() const {
        const std::vector<std::string> linije = Log().Lines();
        const auto kvar = std::find_if(linije.rbegin(), linije.rend(), [](const std::string& l) {
            return l.find("Greska pri konekciji") != std::string::npos;
        });
        return std::count_if(linije.rbegin(), kvar, [](const std::string& l) {
            return l.find("Konekcija ka RabbitMQu nije ok") != std::string::npos;
        });
    }

    bool SacekajLiniju(const std::string& tekst, std::size_t oznaka, std::chrono::seconds rok) const {
        return zec_test::SacekajLiniju(prodavnica, tekst, oznaka, rok);
    }
    test_support::CentralLog Log() const { return zec_test::Log(prodavnica); }
    std::string Zapis() const { return zec_test::Zapis(prodavnica); }

    test_support::EnvSetting biblioteka{"KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE};
    std::unique_ptr<test_support::RabbitNode> cvor;
    const Nalog nalog;
    const std::string guid;
    Shop prodavnica;
};

// The ways an attempt breaks off before it connects.
enum class Kvar { BezServera, BezPorta, NapolaZapisanKonfig, BezBiblioteke };

std::string Naziv(Kvar kvar) {
    switch (kvar) {
    case Kvar::BezServera: return "BezServera";
    case Kvar::BezPorta: return "BezPorta";
    case Kvar::NapolaZapisanKonfig: return "NapolaZapisanKonfig";
    case Kvar::BezBiblioteke: return "BezBiblioteke";
    }
    return "";
}

void PrintTo(Kvar kvar, std::ostream* izlaz) { *izlaz << Naziv(kvar); }

std::string NazivSlucaja(const ::testing::TestParamInfo<Kvar>& slucaj) { return Naziv(slucaj.param); }

class PrekinutPokusaj : public PokusajZeca, public ::testing::WithParamInterface<Kvar> {
protected:
    explicit PrekinutPokusaj(bool sopstveniBroker = false) : PokusajZeca(sopstveniBroker) {}

    void Pokvari() {
        switch (GetParam()) {
        case Kvar::BezServera:
            prodavnica.Config().Remove("zec", "server");
            prodavnica.WriteConfig();
            break;
        case Kvar::BezPorta:
            prodavnica.Config().Remove("zec", "port");
            prodavnica.WriteConfig();
            break;
        case Kvar::NapolaZapisanKonfig: {
            const std::string tekst = prodavnica.Config().Text();
            prodavnica.WriteConfigText(tekst.substr(0, tekst.size() / 2));
            break;
        }
        case Kvar::BezBiblioteke:
            // Set before the client starts: a running program's environment stays as it is.
            bezBiblioteke.emplace("KOLVIRA_RABBITWRAP", Biblioteka());
            break;
        }
    }
    // The settings whole again; a missing bridge installed where it is looked for.
    void Popravi() {
        PisiZec();
        if (!bezBiblioteke) return;
        std::filesystem::copy_file(KOLVIRA_RABBITWRAP_FILE, Biblioteka() + ".novo");
        std::filesystem::rename(Biblioteka() + ".novo", Biblioteka());
    }
    std::string Biblioteka() const { return prodavnica.Bin() + "/librabbitwrap.so"; }

    std::optional<test_support::EnvSetting> bezBiblioteke;
};

TEST_P(PrekinutPokusaj, TheFirstAttemptIsRetriedWholeOnceTheCauseIsMended) {
    Pokvari();
    PokreniDrelmo();
    ASSERT_TRUE(SacekajLiniju("Greska pri konekciji: ", 0, 20s)) << Zapis();
    Popravi();
    SlusaIOdgovara();
}

INSTANTIATE_TEST_SUITE_P(Kvarovi, PrekinutPokusaj,
                         ::testing::Values(Kvar::BezServera, Kvar::BezPorta, Kvar::NapolaZapisanKonfig,
                                           Kvar::BezBiblioteke),
                         NazivSlucaja);

// A reconnect after a broker restart that meets the fault first. (A bridge once loaded
// stays mapped, so a reconnect always finds it.)
class PrekinutPonovniPokusaj : public PrekinutPokusaj {
protected:
    PrekinutPonovniPokusaj() : PrekinutPokusaj(true) {}
};

TEST_P(PrekinutPonovniPokusaj, TheListenerSurvivesAFailedReconnect) {
    PokreniDrelmo();
    {
        AmqpClient prvi = Operater();
        ASSERT_TRUE(Slusa(prvi, kDvaProlaza)) << Zapis();
    }
    cvor->Stop();
    ASSERT_TRUE(Sacekaj([] { return !TZec::Konektovan(); }, 30s));
    Pokvari();
    const std::size_t oznaka = Log().Mark();
    cvor->Start();
    ASSERT_TRUE(SacekajLiniju("Greska pri konekciji: ", oznaka, 60s)) << Zapis();
    Popravi();
    SlusaIOdgovara();
}

INSTANTIATE_TEST_SUITE_P(Kvarovi, PrekinutPonovniPokusaj,
                         ::testing::Values(Kvar::NapolaZapisanKonfig), NazivSlucaja);

using IdentitetPokusaja = PokusajZeca;

TEST_F(IdentitetPokusaja, AnIdentityUnreadableAtFirstIsReadAgainAndItsQueueIsConsumed) {
    prodavnica.SetDbx("baza2006", Shop::Unreachable(prodavnica.Local()));
    PokreniDrelmo();
    ASSERT_TRUE(SacekajLiniju("Greska pri hvatanju informacija!", 0, 20s)) << Zapis();
    prodavnica.SetDbx("baza2006", Shop::Reachable(prodavnica.Local()));
    ASSERT_NO_FATAL_FAILURE(SlusaIOdgovara());
    // One connection, kept: the queue consumed is the one declared.
    EXPECT_EQ(Log().CountEnding("Konektovan na RabbitMQ"), 1) << Zapis();
    EXPECT_TRUE(TZec::Konektovan());
}

// The shop's broker behind a port that holds the handshake until the test lets it go.
class SporBroker : public PokusajZeca {
protected:
    SporBroker() {
        prodavnica.Config().Set("zec", "port", std::to_string(prolaz.Port()));
        prodavnica.WriteConfig();
    }

    sinhro_test::Prosledjivac prolaz{nalog.port};
};

// The program closes while the broker is slow to answer: the connection comes up only
// after the stop, and a request delivered then would be acknowledged by a program that
// no longer acts on it.
TEST_F(SporBroker, AConnectionThatComesUpAfterTheStopNeverConsumes) {
    AmqpClient operater = Operater();
    operater.DeclareQueue(Red(), true);  // left by an earlier run
    prolaz.Zamrzni();
    auto pokretanje = std::async(std::launch::async, [] { PokreniDrelmo(); });
    // Past the last check before the connection is made.
    ASSERT_TRUE(SacekajLiniju("Krece konekcija.", 0, 20s)) << Zapis();
    ZaustaviDrelmo();
    prolaz.Odmrzni();
    pokretanje.get();

    // Long enough for a connection made after the stop to declare the queue and consume it.
    EXPECT_FALSE(Sacekaj([&] { return operater.Consumers(Red()) != 0; }, 5s)) << "consumed after the stop\n"
                                                                              << Zapis();
    const std::string odgovori = operater.ReplyQueue();
    operater.SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}});
    EXPECT_TRUE(Sacekaj([&] { return operater.ReadyMessages(Red()) == 1; }, 10s))
        << "a request sent after the stop was taken";
    EXPECT_FALSE(operater.Next(2s, [&](const AmqpMessage& m) { return m.routingKey == odgovori; }));
    EXPECT_EQ(operater.ReadyMessages(Red()), 1) << "the request stays queued for the next run";
    EXPECT_FALSE(TZec::Konektovan());
    const std::shared_ptr<DllWrapper> wrapper = TZec::Wrapper();
    EXPECT_FALSE(wrapper && wrapper->GetSocketStatus()) << "the connection made after the stop is left open";
}

}  // namespace
