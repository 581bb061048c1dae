// The broker client in the shell against the real RabbitMQ: the operator's client asks
// for the status, switches the loop, is refused when not allowed, and the client comes
// back on the same queue after a broker restart.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "paketi/zec/zec.h"
#include "support/amqp_client.h"
#include "support/env_setting.h"
#include "support/glavna/shell_test.h"
#include "support/rabbit_node.h"
#include "support/services.h"

namespace glavna_test {
namespace {

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using test_support::Services;

using Zaglavlja = std::vector<std::pair<std::string, std::string>>;

// Section "zec" of confQV.json: the broker on loopback and the allowed senders.
struct ZecProdavnice {
    std::string port, korisnik, lozinka, posiljaoci;
};

// The allowed-sender list pairs a name no fixture logs in with against the operator's user, so the
// operator is allowed and the other user from Services() is not.
ZecProdavnice DeljeniBroker() {
    const auto& s = Services();
    return {s.amqpPort, s.amqpUser, s.amqpPassword, "nepoznat, " + s.amqpOperatorUser};
}

// Every test client reaches the broker on loopback; only the user, password and port vary.
test_support::AmqpLogin Prijava(const std::string& korisnik, const std::string& lozinka, int port) {
    return {"127.0.0.1", korisnik, lozinka, port};
}

// The message's header names in the order they came.
std::vector<std::string> Imena(const AmqpMessage& poruka) {
    // The tests compare this list with an exact vector, so both the set of headers and their order
    // must match.
    std::vector<std::string> imena;
    for (const auto& [ime, vrednost] : poruka.headers) imena.push_back(ime);
    return imena;
}

class ZecTest : public ShellTest {
protected:
    // Everything the window reads, meaning the zec section, settings.ini with the GUID and the
    // TBLRACUNARI row for that GUID, is written before Napravi builds the window.
    explicit ZecTest(const ZecProdavnice& zec = DeljeniBroker()) {
        prodavnica.Config()
            .Set("zec", "server", "127.0.0.1")
            .Set("zec", "port", zec.port)
            .Set("zec", "user", zec.korisnik)
            .Set("zec", "pass", zec.lozinka)
            .Set("zec", "posiljaoci", zec.posiljaoci)
            .Set("zec", "heartbeat", "5");
        prodavnica.SetLoopTiming("", "");
        // The static counter together with the process id gives each fixture instance its own
        // GUID, and so its own queue, even when several test processes share one broker.
        static int broj = 0;
        guid = "{ZEC-" + std::to_string(::getpid()) + "-" + std::to_string(++broj) + "}";
        std::ofstream(prodavnica.Base() + "/podesavanje/settings.ini") << "[Generalno]\nGUID=" << guid << "\n";
        // The GUID is pasted into the SQL directly; it holds only braces, letters, digits and
        // dashes, so it needs no quoting.
        prodavnica.Local().RunSql("INSERT INTO TBLRACUNARI (GUID, NAZIV_RACUNARA, SINHRO_DOZVOLJEN) VALUES ('" + guid +
                                  "', 'KASA', 1);");
        // Only the zec job is switched on, so no other job of the window runs during these tests.
        moduli.prekidaci = [] { return PrekidaciPoslova{.zec = true}; };
        moduli.praviZec = true;
        // The status test reads this count back through the BrojAttachmenta header, and the
        // live-log test later changes it to 9.
        moduli.brojAttachmenta = 7;
        Napravi();
    }
    // TZec keeps state outside the fixture, and each fixture must start with a fresh client.
    ~ZecTest() override { TZec::Resetuj(); }

    test_support::EnvSetting biblioteka_{"KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE};

    std::string Red() const { return guid + ".TQ"; }

    // Starts the window with the broker switched on; the first status is taken and the
    // client consumes its queue when it returns.
    void Pokreni() {
        // The log is gathered before the assertion so that a failed connection prints what the
        // client logged.
        NaGlavnoj([&] { forma->FormCreate(); });
        const bool konektovan = Sacekaj([] { return TZec::Konektovan(); }, 30s);
        std::string log;
        for (const auto& linija : prodavnica.DailyLog("log").Lines()) log += linija + "\n";

        ASSERT_TRUE(konektovan) << log;
        // The first timer tick after the connection produces the first status, and from then on
        // the client consumes Red().
        NaGlavnoj([&] { forma->ZecTimerTimer(); });
    }

    // The fan-out exchange also carries messages of other clients and other kinds; only the ones
    // whose uid is this GUID and whose tip matches count, and after 15 s the result is empty.
    std::optional<AmqpMessage> Sledeca(AmqpClient& klijent, const std::string& tip) {
        return klijent.Next(15s, [&](const AmqpMessage& m) { return m.Header("uid") == guid && m.Header("tip") == tip; });
    }

    std::string guid;
};

// The 23 expected names are the seventeen status entries from API to ZadnjiNepreneti plus six
// common headers: hostname, pib, tip, uid, ver and vreme.
TEST_F(ZecTest, StatusRequestIsAnsweredOnTheFanOutExchangeWithSeventeenEntries) {
    AmqpClient operater(Prijava(Services().amqpOperatorUser, Services().amqpOperatorPassword,
                                std::stoi(Services().amqpPort)));
    // The operator listens on the fan-out before the window starts, so the status that answers the
    // request cannot be missed.
    operater.ListenToFanOut();
    Vozi([&] {
        Pokreni();
        operater.SendToQueue(Red(), {{"tip", "PRIJAVA"}});
        const auto stanje = Sledeca(operater, "stanjeSinhro");
        ASSERT_TRUE(stanje);
        EXPECT_EQ(Imena(*stanje), (std::vector<std::string>{
                             "API", "Automatska", "BrojAttachmenta", "BrojDana", "BrojProblematicnihRacuna",
                             "BrojRacuna", "BrojVeresijeGreska", "BrojVeresijeNeposlat", "RazlikaTransakcija",
                             "SinhroUspeh", "StanjePazar", "StanjeRacuni", "StanjeSinhro", "StanjeVeresija",
                             "VelicinaBaze", "VremeSinhro", "ZadnjiNepreneti", "hostname", "pib", "tip", "uid", "ver",
                             "vreme"}));
        // The status expires after 60000 ms, one minute.
        EXPECT_EQ(stanje->expiration, "60000");
        EXPECT_EQ(stanje->Header("Automatska"), "NE");
        EXPECT_EQ(stanje->Header("BrojAttachmenta"), std::to_string(forma->Snimak().status.BrojAttachmenta));
        EXPECT_EQ(stanje->Header("VremeSinhro"), "12/30/1899 00:00:00");
        EXPECT_EQ(stanje->Header("SinhroUspeh"), "NE");
        EXPECT_EQ(stanje->Header("StanjeSinhro"), "Za prebacivanje: 3 id: 12 max: 40 / 43");
        // Zero ready messages shows that the client consumed the request and did not leave it on
        // its queue.
        EXPECT_EQ(operater.ReadyMessages(Red()), 0);
    });
}

TEST_F(ZecTest, OnlyAnAllowedSenderSwitchesTheLoopOthersAreRefusedWithAReply) {
    const int port = std::stoi(Services().amqpPort);
    AmqpClient operater(Prijava(Services().amqpOperatorUser, Services().amqpOperatorPassword, port));
    AmqpClient drugi(Prijava(Services().amqpOtherUser, Services().amqpOtherPassword, port));
    const std::string odgovori = drugi.ReplyQueue();
    Vozi([&] {
        Pokreni();
        // A case runs three times: the disallowed user, the allowed operator sending with
        // saKorisnikom false, and the operator with it true. Only the last case may change the
        // loop, so the permission check depends on what the flag adds to the message.
        struct Slucaj {
            AmqpClient* posiljalac;
            bool saKorisnikom;
            bool menja;
        };
        for (const Slucaj& s : {Slucaj{&drugi, true, false}, Slucaj{&operater, false, false},
                                Slucaj{&operater, true, true}}) {
            const bool pre = forma->AutoRunning();
            // Each message's uid names drugi's reply queue, so refusals of the operator's messages
            // also arrive at drugi.
            s.posiljalac->SendToQueue(Red(), {{"tip", "sinhroToggle"}, {"uid", odgovori}}, s.saKorisnikom);
            if (s.menja) {
                // An allowed switch sends no reply that the test waits for; the test only waits
                // until AutoRunning differs from its value before the send.
                EXPECT_TRUE(Sacekaj([&] { return forma->AutoRunning() != pre; }));
                continue;
            }
            const auto odbijen = drugi.Next(15s, [&](const AmqpMessage& m) { return m.routingKey == odgovori; });
            ASSERT_TRUE(odbijen);
            EXPECT_EQ(odbijen->Header("operacija"), "sinhroToggle");
            EXPECT_EQ(odbijen->Header("uspeh"), "ne");
            EXPECT_EQ(forma->AutoRunning(), pre);
        }
        // Two refused cases give two log lines ending with this text; the allowed one adds none.
        EXPECT_EQ(prodavnica.DailyLog("log").CountEnding("nije dozvoljen"), 2);
    });
}

TEST_F(ZecTest, UnknownTypeIsAcknowledgedWithoutReplyAndMaintenanceWithoutExecutorFails) {
    const int port = std::stoi(Services().amqpPort);
    AmqpClient operater(Prijava(Services().amqpOperatorUser, Services().amqpOperatorPassword, port));
    const std::string odgovori = operater.ReplyQueue();
    Vozi([&] {
        Pokreni();
        // The unknown type is sent first, so if it were answered its reply would be the first to
        // arrive.
        operater.SendToQueue(Red(), {{"tip", "nepoznat"}, {"uid", odgovori}});
        operater.SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}});
        const auto odgovor = operater.Next(15s);
        ASSERT_TRUE(odgovor);  // the first reply is the upload's: the unknown type gets none
        EXPECT_EQ(odgovor->Header("operacija"), "uploadFiles");
        EXPECT_EQ(odgovor->Header("uspeh"), "ne");
        EXPECT_EQ(odgovor->Header("poruka"), "IbeWrapper nije mogao da se inicijalizuje");
        EXPECT_TRUE(prodavnica.DailyLog("log").HasEnding("Los tip poruke"));
        EXPECT_EQ(operater.ReadyMessages(Red()), 0);
    });
}

TEST_F(ZecTest, TheWindowsFailureLinesGoLiveToTheFanOutExchange) {
    AmqpClient operater(Prijava(Services().amqpOperatorUser, Services().amqpOperatorPassword,
                                std::stoi(Services().amqpPort)));
    operater.ListenToFanOut();
    Vozi([&] {
        Pokreni();
        // The count becomes 9, and the live line body "1.Attachment: 9" is matched exactly against
        // it.
        moduli.brojAttachmenta = 9;
        forma->OsveziKonekcije();  // its count of attachments is a failure-level line
        const auto zivo = operater.Next(15s, [&](const AmqpMessage& m) {
            return m.Header("uid") == guid && m.Header("tip") == "liveLogovi" && m.body == "1.Attachment: 9";
        });
        ASSERT_TRUE(zivo);
        EXPECT_EQ(Imena(*zivo), (std::vector<std::string>{"hostname", "nivo", "pib", "tip", "uid", "ver", "vreme"}));
        // Live lines carry their level in nivo, here 3, and expire after 3600000 ms, one hour.
        EXPECT_EQ(zivo->Header("nivo"), "3");
        EXPECT_EQ(zivo->expiration, "3600000");
        EXPECT_EQ(zivo->exchange, "drelmo.fan");
    });
}

// A broker of this test's own: it is stopped and started again.
class ZecRestartTest : public ZecTest {
protected:
    // Podesavanja is static and fills the static cvor, because the node must exist before the base
    // constructor reads its port and users; a non-static member would only be built after the base
    // constructor. The node's own user is the only allowed sender.
    ZecRestartTest() : ZecTest(Podesavanja()) {}
    static ZecProdavnice Podesavanja() {
        cvor = std::make_unique<test_support::RabbitNode>();
        return {std::to_string(cvor->Port()), cvor->User(), cvor->Password(), cvor->User()};
    }
    ~ZecRestartTest() override {
        // The client is reset while its broker is still running, and only then is the node
        // destroyed.
        TZec::Resetuj();  // before its broker goes
        cvor.reset();
    }
    static inline std::unique_ptr<test_support::RabbitNode> cvor;
};

TEST_F(ZecRestartTest, AfterABrokerRestartTheClientConsumesTheSameQueueAgain) {
    Vozi([&] {
        Pokreni();
        cvor->Stop();
        // Disconnection is detected within 30 s; reconnection gets 60 s because the node must
        // first start up again.
        EXPECT_TRUE(Sacekaj([] { return !TZec::Konektovan(); }, 30s));
        cvor->Start();
        ASSERT_TRUE(Sacekaj([] { return TZec::Konektovan(); }, 60s));
        // The operator client is created only after the restart, with the node's own user, which
        // is also the allowed sender.
        AmqpClient operater(Prijava(cvor->User(), cvor->Password(), cvor->Port()));
        operater.ListenToFanOut();
        // The request uses lowercase prijava, unlike the uppercase PRIJAVA of the status test, and
        // it is answered as well.
        operater.SendToQueue(Red(), {{"tip", "prijava"}});
        EXPECT_TRUE(Sledeca(operater, "stanjeSinhro"));
        EXPECT_EQ(operater.ReadyMessages(guid + "."), -1);  // no stray queue of an empty kind
    });
}

}  // namespace
}  // namespace glavna_test
