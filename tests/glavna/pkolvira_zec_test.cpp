// The real program's stop with the broker on, over the real RabbitMQ and FTP servers:
// a log upload that comes once the stop has begun stays queued, and the next copy
// answers it; one taken before the stop either ends with its reply or stays queued for
// the next copy. None is acknowledged and then cut.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/statement.h"
#include "glavna/pkolvira_program.h"
#include "support/amqp_client.h"
#include "support/glavna/glavna_nit.h"
#include "support/services.h"
#include "support/silent_listener.h"
#include "support/temp_folder.h"

namespace glavna_test {
namespace {

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using test_support::Services;

using Odgovori = std::vector<std::string>;  // "da"/"ne" and the text, or "download"

std::string NoviGuid() {
    static int broj = 0;
    return "{GASENJE-" + std::to_string(::getpid()) + "-" + std::to_string(++broj) + "}";
}

class GasenjeSaZecom : public ::testing::Test {
protected:
    GasenjeSaZecom() {
        const auto& s = Services();
        prodavnica.Config()
            .Set("zec", "server", "127.0.0.1")
            .Set("zec", "port", s.amqpPort)
            .Set("zec", "user", s.amqpUser)
            .Set("zec", "pass", s.amqpPassword)
            .Set("zec", "posiljaoci", s.amqpOperatorUser)
            .Set("zec", "heartbeat", "5")
            .Set("udaljeno", "FTPserver", s.ftpHost)
            .Set("udaljeno", "FTPRoot", ftp.Name())
            .Set("udaljeno", "username", s.ftpUser)
            .Set("udaljeno", "password", s.ftpPassword);
        FtpNaPortu(s.ftpPort);
        prodavnica.Write("base/log/pelorin.log", "prodaja\n");
    }
    ~GasenjeSaZecom() override { operater.DeleteQueue(Red()); }

    std::string Red() const { return guid + ".TQ"; }

    void FtpNaPortu(const std::string& port) {
        prodavnica.Config().Set("udaljeno", "port", port);
        prodavnica.WriteConfig();
        // The log upload takes the settings of the base folder.
        prodavnica.Write("base/confQV.json", prodavnica.Config().Text());
    }
    // The FTP server that takes the connection and never answers: an upload waits there.
    void FtpKojiCuti() { FtpNaPortu(std::to_string(tihiFtp->Port())); }

    std::vector<std::pair<std::string, std::string>> Okruzenje() const {
        return {{"KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE},
                {"KOLVIRA_IBESCRIPT", KOLVIRA_IBESCRIPT_LIBRARY},
                {"KOLVIRA_TEMP", prodavnica.Root() + "/tmp"},
                {"KOLVIRA_STATE", prodavnica.Root() + "/stanje"}};
    }

    // The program, once it consumes the shop's queue.
    std::unique_ptr<Program> Pokreni() {
        auto program = std::make_unique<Program>(prodavnica, std::vector<std::string>{"--headless"}, Okruzenje());
        EXPECT_TRUE(Sacekaj([&] { return operater.Consumers(Red()) == 1; }, 60s)) << "the queue is not consumed";
        return program;
    }

    // A log upload with its own reply queue, whose name is returned.
    std::string PosaljiUpload() {
        const std::string odgovori = operater.ReplyQueue();
        operater.SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}, {"primaoc", odgovori}});
        return odgovori;
    }

    // The replies on the queue until the download notice, a failure, the text given, or
    // silence for the time given.
    Odgovori Citaj(const std::string& red, std::chrono::milliseconds tisina, const std::string& doTeksta = "") {
        Odgovori odgovori;
        for (;;) {
            const auto poruka = operater.Next(tisina, [&](const AmqpMessage& m) { return m.routingKey == red; });
            if (!poruka) return odgovori;
            if (poruka->Header("tip") == "download") {
                odgovori.push_back("download");
                return odgovori;
            }
            odgovori.push_back(poruka->Header("uspeh") + " " + poruka->Header("poruka"));
            if (poruka->Header("uspeh") != "da" || poruka->Header("poruka") == doTeksta) return odgovori;
        }
    }

    // A new copy with the real FTP server answers the request that waited in the queue.
    void SledecaKopijaOdgovara(const std::string& red) {
        FtpNaPortu(Services().ftpPort);
        const auto program = Pokreni();
        EXPECT_EQ(Citaj(red, 60s), (Odgovori{"da Zahtev za upload logova prihvacen", "da Direktorijum obrisan",
                                             "da Server log dohvacen", "da Podesavanja dohvacena",
                                             "da Logovi dohvaceni", "da Fajlovi arhivirani", "da Upload ok",
                                             "download"}))
            << test_support::ReadFile(prodavnica.DailyLog("log").Path());
        EXPECT_EQ(program->Stop().exitCode, 0);
        EXPECT_EQ(operater.ReadyMessages(Red()), 0);
    }

    const std::string guid = NoviGuid();
    test_support::TempFolder ftp{Services().ftpRoot};  // the shop's folder on the FTP server
    test_support::Shop prodavnica = Prodavnica({.guid = guid});
    AmqpClient operater{{"127.0.0.1", Services().amqpOperatorUser, Services().amqpOperatorPassword,
                         std::stoi(Services().amqpPort)}};
    std::optional<test_support::SilentListener> tihiFtp{std::in_place};
};

// The restart script's SIGTERM while a step of the loop is still running: the stop
// waits for the step, and a log upload sent meanwhile is not taken by the stopping copy.
TEST_F(GasenjeSaZecom, AnUploadSentOnceTheStopHasBegunStaysQueuedForTheNextCopy) {
    BrojaciNaCekanju(prodavnica, 1);
    prodavnica.SetSwitches(1, false, false, false);
    const auto drzi = test_support::Shop::Connect(prodavnica.Local());
    drzi->StartTransaction();
    db::Statement(*drzi, "UPDATE BROJAC SET N = 100 WHERE ID = 1").Execute();
    FtpKojiCuti();

    auto program = Pokreni();
    ASSERT_TRUE(Sacekaj([&] { return NaredbaCeka(prodavnica, "N = N + 1"); }, 60s));
    program->Send(SIGTERM);
    ASSERT_TRUE(Sacekaj([&] { return prodavnica.Log().HasEnding("Zahtev za gasenje: cekam da se zavrsi zapoceti posao."); }));
    const std::string odgovori = PosaljiUpload();
    // Time for a copy that still consumes to take it.
    const Odgovori odStareKopije = Citaj(odgovori, 3s);
    EXPECT_EQ(operater.Consumers(Red()), 0) << "the stopping copy still consumes";
    drzi->Rollback();
    const platform::RunResult kraj = program->End();
    EXPECT_EQ(kraj.exitCode, 0);

    const long uRedu = operater.ReadyMessages(Red());
    EXPECT_EQ(uRedu, 1) << "taken by the stopping copy, which answered: " << ::testing::PrintToString(odStareKopije);
    if (uRedu == 1) SledecaKopijaOdgovara(odgovori);
}

// An upload taken before the stop and still at its last step, the FTP transfer: the
// stop waits for it, and it ends with its reply, or, cut short by a second request to
// end, stays queued for the next copy.
TEST_F(GasenjeSaZecom, AnUploadTakenBeforeTheStopEndsWithItsReplyOrStaysQueued) {
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(1, false, false, false);
    for (const bool drugiZahtev : {false, true}) {
        SCOPED_TRACE(drugiZahtev ? "a second request to end" : "the transfer fails");
        tihiFtp.emplace();
        FtpKojiCuti();
        auto program = Pokreni();
        const std::string odgovori = PosaljiUpload();
        ASSERT_EQ(Citaj(odgovori, 60s, "Fajlovi arhivirani").back(), "da Fajlovi arhivirani")
            << test_support::ReadFile(prodavnica.DailyLog("log").Path());
        ASSERT_TRUE(Sacekaj([&] { return tihiFtp->Called(); }));

        program->Send(SIGTERM);
        EXPECT_TRUE(Sacekaj([&] { return prodavnica.Log().CountEnding("Gasim aplikaciju pkolvira.") == (drugiZahtev ? 2 : 1); }));
        std::this_thread::sleep_for(1s);
        EXPECT_FALSE(program->Ended()) << "the copy ended while its upload still ran";
        const auto drugi = std::chrono::steady_clock::now();
        if (drugiZahtev) {
            program->Send(SIGTERM);
        } else {
            tihiFtp.reset();  // the transfer fails at once
        }
        const platform::RunResult kraj = program->End();
        EXPECT_EQ(kraj.exitCode, 0);
        if (drugiZahtev) {
            EXPECT_LT(std::chrono::steady_clock::now() - drugi, 10s);
            EXPECT_EQ(Citaj(odgovori, 1s), Odgovori{});
            EXPECT_EQ(operater.ReadyMessages(Red()), 1) << "acknowledged and cut";
            SledecaKopijaOdgovara(odgovori);
        } else {
            EXPECT_EQ(Citaj(odgovori, 5s), Odgovori{"ne Greska pri uploadu"});
            EXPECT_EQ(operater.ReadyMessages(Red()), 0) << "answered, yet queued again";
        }
    }
}

// An upload that ends every copy that takes it (a crash in its handling, or a stop that
// cuts it each time): the copy that takes it again runs it once more and acknowledges it
// first, so that it does not come back to every new copy for ever.
TEST_F(GasenjeSaZecom, AnUploadThatEndsEveryCopyThatTakesItRunsAtMostTwice) {
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(1, false, false, false);
    struct Slucaj {
        const char* kako;
        std::vector<int> signali;
    };
    for (const Slucaj& slucaj : {Slucaj{"a crash", {SIGKILL}}, Slucaj{"a second request to end", {SIGTERM, SIGTERM}}}) {
        SCOPED_TRACE(slucaj.kako);
        operater.DeclareQueue(Red(), true);
        const std::string odgovori = PosaljiUpload();
        for (const long ostaje : {1, 0}) {
            tihiFtp.emplace();
            FtpKojiCuti();
            auto program = Pokreni();
            ASSERT_EQ(Citaj(odgovori, 60s, "Fajlovi arhivirani").back(), "da Fajlovi arhivirani")
                << test_support::ReadFile(prodavnica.DailyLog("log").Path());
            ASSERT_TRUE(Sacekaj([&] { return tihiFtp->Called(); }));
            for (const int signal : slucaj.signali) {
                program->Send(signal);
                std::this_thread::sleep_for(500ms);
            }
            program->End();
            ASSERT_TRUE(Sacekaj([&] { return operater.Consumers(Red()) == 0; }));
            std::this_thread::sleep_for(1s);
            EXPECT_EQ(operater.ReadyMessages(Red()), ostaje) << (ostaje == 1 ? "lost at its first cut" : "queued again");
        }
        EXPECT_EQ(Citaj(odgovori, 1s), Odgovori{});
        operater.DeleteQueue(Red());
    }
}

}  // namespace
}  // namespace glavna_test
