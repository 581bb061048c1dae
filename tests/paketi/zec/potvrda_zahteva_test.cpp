// The maintenance requests over a RabbitMQ node of the tests' own whose consumer
// time-out is ten seconds: an upload that runs longer than that, handed back by the
// broker while it runs, is acknowledged only once its run has answered, on a classic
// and on a quorum queue; one that a stop cuts stays queued and runs in a later start.
// A delivery dropped before its run is run normally, so a stop that then cuts it leaves
// it queued too, also when an identical one answered earlier over a connection that did
// not deliver it. The upload's work is a stand-in that holds until the test lets it go:
// the broker, its time-out and its redeliveries are the real ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/izvrsilac_odrzavanja.h"
#include "paketi/zec/ljuska_zeca.h"
#include "paketi/zec/zec.h"
#include "support/amqp_client.h"
#include "support/env_setting.h"
#include "support/rabbit_node.h"
#include "support/shop.h"
#include "zec_cekanje.h"

namespace {

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using zec_test::Sacekaj;

constexpr auto kIstekPotrosaca = 10s;
// The broker's time-out, a supervision pass and the reconnect.
constexpr auto kVracanje = 60s;

// Calls that hold until the test lets each go by its number (from 1), or a bound passes.
class Vrata {
public:
    // The call's number once it has come in; whether it was let go.
    bool Prodji(const std::function<void(int)>& naUlazu) {
        std::unique_lock<std::mutex> lock(mutex_);
        const int broj = ++ulazaka_;
        lock.unlock();
        naUlazu(broj);
        lock.lock();
        const bool pusten = promena_.wait_for(lock, 120s, [&] {
            return pustiSve_ || std::find(pusteni_.begin(), pusteni_.end(), broj) != pusteni_.end();
        });
        ++izlazaka_;
        promena_.notify_all();
        return pusten;
    }
    void Pusti(int broj) {
        const std::lock_guard<std::mutex> lock(mutex_);
        pusteni_.push_back(broj);
        promena_.notify_all();
    }
    // Lets every call go and waits for those that came in to leave, within a bound.
    void PustiSveISacekaj() {
        std::unique_lock<std::mutex> lock(mutex_);
        pustiSve_ = true;
        promena_.notify_all();
        promena_.wait_for(lock, 30s, [&] { return izlazaka_ == ulazaka_; });
    }
    int Ulazaka() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return ulazaka_;
    }

private:
    std::mutex mutex_;
    std::condition_variable promena_;
    int ulazaka_ = 0, izlazaka_ = 0;
    std::vector<int> pusteni_;
    bool pustiSve_ = false;
};

// A log upload that answers its first step, holds, and then answers its last.
class DugUpload final : public IzvrsilacOdrzavanja {
public:
    explicit DugUpload(std::shared_ptr<Vrata> vrata) : vrata_(std::move(vrata)) {}
    bool PrihvatiZahtevZaUpdate(const TMapaZaglavlja&) override { return false; }
    void ObradiZahtevZaUpdate(const TMapaZaglavlja&) override {}
    void UploadLogova(OdgovorZahtevu& odgovor) override {
        if (!vrata_->Prodji([&](int) { odgovor.KrajOperacije(true, "Zahtev za upload logova prihvacen"); })) return;
        odgovor.KrajOperacije(true, "Upload ok");
        odgovor.Download("arhiva.7z");
    }
    void UploadBaze(OdgovorZahtevu& odgovor) override { odgovor.KrajOperacije(false, "Greska pri uploadu"); }

private:
    std::shared_ptr<Vrata> vrata_;
};

// A soft switch of the loop that holds the delivering thread until the test lets it go.
class SporaLjuska final : public LjuskaZeca {
public:
    void PosaljiStanje() override {}
    void ObrtSinhro() override {
        vrata->Prodji([](int) {});
    }
    const std::shared_ptr<Vrata> vrata = std::make_shared<Vrata>();
};

const std::vector<std::string> kCeoUpload{"da Zahtev za upload logova prihvacen", "da Upload ok", "download"};

std::string NoviGuid() {
    static int broj = 0;
    return "{POTVRDA-" + std::to_string(::getpid()) + "-" + std::to_string(++broj) + "}";
}

class PotvrdaZahteva : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cvor = new test_support::RabbitNode(kIstekPotrosaca); }
    static void TearDownTestSuite() {
        delete cvor;
        cvor = nullptr;
    }

    PotvrdaZahteva() {
        prodavnica.Config()
            .Set("zec", "server", "127.0.0.1")
            .Set("zec", "port", std::to_string(cvor->Port()))
            .Set("zec", "user", cvor->User())
            .Set("zec", "pass", cvor->Password())
            .Set("zec", "posiljaoci", cvor->User())
            .Set("zec", "heartbeat", "5");
        prodavnica.WriteConfig();
        PostaviFabrikuIzvrsilaca([vrata = upload] { return std::make_unique<DugUpload>(vrata); });
        PostaviLjusku(&ljuska);
    }
    ~PotvrdaZahteva() override {
        // Stopped first, so that what the held calls still send goes nowhere.
        TZec::Zaustavi();
        upload->PustiSveISacekaj();
        ljuska.vrata->PustiSveISacekaj();
        // Their handling ends, its record written, before the state folder goes.
        SacekajObraduDrelmo(std::chrono::steady_clock::now() + 30s);
        TZec::Resetuj();
        PostaviFabrikuIzvrsilaca(nullptr);
        PostaviLjusku(nullptr);
    }

    // A start of the program's broker client, once it consumes the shop's queue.
    void Pokreni() {
        PokreniDrelmo();
        ASSERT_TRUE(Sacekaj([&] { return TZec::Konektovan() && operater->Consumers(Red()) == 1; }, 30s)) << Zapis();
    }
    // The program's stop: no request is taken, the taken ones get the bound given, and
    // the client closes; a request still running then ends with the process.
    void Zaustavi(std::chrono::seconds rok) {
        ZaustaviPrijemDrelmo();
        SacekajObraduDrelmo(std::chrono::steady_clock::now() + rok);
        ZaustaviDrelmo();
        TZec::Resetuj();
    }

    static std::unique_ptr<AmqpClient> NoviOperater() {
        return std::make_unique<AmqpClient>(
            test_support::AmqpLogin{"127.0.0.1", cvor->User(), cvor->Password(), cvor->Port()});
    }
    std::string Red() const { return guid + ".TQ"; }
    // The queue holds the request again once the closed connection gave it back.
    bool URedu() {
        return Sacekaj([&] { return operater->ReadyMessages(Red()) == 1; }, 5s);
    }
    // Nothing queued: what was acknowledged does not come back.
    long Ostalo() {
        std::this_thread::sleep_for(1s);
        return operater->ReadyMessages(Red());
    }

    std::string PosaljiUpload() {
        const std::string odgovori = operater->ReplyQueue();
        operater->SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}, {"primaoc", odgovori}});
        return odgovori;
    }
    // The replies on the queue until the download notice or silence for the time given.
    std::vector<std::string> Citaj(const std::string& red, std::chrono::milliseconds tisina) {
        std::vector<std::string> odgovori;
        while (const auto poruka = operater->Next(tisina, [&](const AmqpMessage& m) { return m.routingKey == red; })) {
            odgovori.push_back(poruka->Header("tip") == "download"
                                   ? "download"
                                   : poruka->Header("uspeh") + " " + poruka->Header("poruka"));
            if (odgovori.back() == "download") break;
        }
        return odgovori;
    }

    test_support::CentralLog Log() const { return zec_test::Log(prodavnica); }
    std::string Zapis() const { return zec_test::Zapis(prodavnica); }
    // A later start runs the request that stayed queued, as its second run here, whole.
    void SledeciStartGaIzvrsava(const std::string& odgovori) {
        ASSERT_NO_FATAL_FAILURE(Pokreni());
        ASSERT_TRUE(Sacekaj([&] { return upload->Ulazaka() == 2; }, 10s)) << Zapis();
        upload->Pusti(2);
        EXPECT_EQ(Citaj(odgovori, 10s), kCeoUpload) << Zapis();
        Zaustavi(10s);
        EXPECT_EQ(Ostalo(), 0) << Zapis();
    }

    static test_support::RabbitNode* cvor;
    test_support::EnvSetting biblioteka{"KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE};
    const std::string guid = NoviGuid();
    test_support::Shop prodavnica{
        {.databases = test_support::ShopDatabases::Local, .centralService = false, .guid = guid}};
    // Made again when the node restarts, which ends its connection.
    std::unique_ptr<AmqpClient> operater = NoviOperater();
    const std::shared_ptr<Vrata> upload = std::make_shared<Vrata>();
    SporaLjuska ljuska;
};

test_support::RabbitNode* PotvrdaZahteva::cvor = nullptr;

struct Slucaj {
    bool kvorum;   // the shop's queue is a quorum queue, which counts deliveries in a header
    bool gasenje;  // a stop comes while the first run still goes, else the run answers
};

std::string NazivSlucaja(const ::testing::TestParamInfo<Slucaj>& slucaj) {
    return std::string(slucaj.param.kvorum ? "Kvorum" : "Klasican") + (slucaj.param.gasenje ? "Gasenje" : "Odgovor");
}

class VracenTokomRada : public PotvrdaZahteva, public ::testing::WithParamInterface<Slucaj> {};

// The broker's consumer time-out closes the channel while the upload runs; the client
// reconnects and the broker hands the request back. The returned copy does not run
// beside the first, and it is not acknowledged before that run has answered: a stop
// that comes meanwhile leaves it queued, and the next start runs it.
TEST_P(VracenTokomRada, IsAcknowledgedOnlyOnceItsRunHasAnswered) {
    const Slucaj slucaj = GetParam();
    if (slucaj.kvorum) operater->DeclareQuorumQueue(Red());
    ASSERT_NO_FATAL_FAILURE(Pokreni());
    const std::string odgovori = PosaljiUpload();
    ASSERT_EQ(Citaj(odgovori, 10s), std::vector<std::string>{"da Zahtev za upload logova prihvacen"}) << Zapis();
    const std::size_t oznaka = Log().Mark();
    ASSERT_TRUE(zec_test::SacekajLiniju(prodavnica, "Zahtev uploadFiles stigao ponovo", oznaka, kVracanje))
        << "not handed back\n"
        << Zapis();
    EXPECT_EQ(Citaj(odgovori, 2s), std::vector<std::string>{}) << "the returned copy ran\n" << Zapis();
    EXPECT_EQ(upload->Ulazaka(), 1);

    if (!slucaj.gasenje) {
        upload->Pusti(1);
        EXPECT_EQ(Citaj(odgovori, 10s), (std::vector<std::string>{"da Upload ok", "download"})) << Zapis();
        Zaustavi(10s);
        EXPECT_EQ(Ostalo(), 0) << "answered, yet queued again\n" << Zapis();
        return;
    }
    Zaustavi(2s);
    ASSERT_TRUE(URedu()) << "acknowledged and cut\n" << Zapis();
    SledeciStartGaIzvrsava(odgovori);
}

INSTANTIATE_TEST_SUITE_P(Redovi, VracenTokomRada,
                         ::testing::Values(Slucaj{false, true}, Slucaj{false, false}, Slucaj{true, true},
                                           Slucaj{true, false}),
                         NazivSlucaja);

class PonovljenPosleOdgovora : public PotvrdaZahteva, public ::testing::WithParamInterface<bool> {};

// The operator sends the same upload again after the first, handed back while it ran,
// has answered. A stop then cuts the repeat's run, or drops the repeat before its run
// began (delivered behind a loop switch that still holds): either way it stays queued,
// and the later start runs it, whatever the record kept of the first.
TEST_P(PonovljenPosleOdgovora, StaysQueuedWhenCutAndRunsInTheNextStart) {
    const bool ispustenPreRada = GetParam();
    ASSERT_NO_FATAL_FAILURE(Pokreni());
    const std::string odgovori = PosaljiUpload();
    ASSERT_EQ(Citaj(odgovori, 10s), std::vector<std::string>{"da Zahtev za upload logova prihvacen"}) << Zapis();
    ASSERT_TRUE(zec_test::SacekajLiniju(prodavnica, "Zahtev uploadFiles stigao ponovo", Log().Mark(), kVracanje))
        << "not handed back\n"
        << Zapis();
    upload->Pusti(1);
    ASSERT_EQ(Citaj(odgovori, 10s), (std::vector<std::string>{"da Upload ok", "download"})) << Zapis();

    if (ispustenPreRada) {
        operater->SendToQueue(Red(), {{"tip", "sinhroToggle"}});
        ASSERT_TRUE(Sacekaj([&] { return ljuska.vrata->Ulazaka() == 1; }, 10s)) << Zapis();
    }
    operater->SendToQueue(Red(), {{"tip", "uploadFiles"}, {"uid", odgovori}, {"primaoc", odgovori}});
    if (ispustenPreRada) {
        ASSERT_TRUE(Sacekaj([&] { return operater->ReadyMessages(Red()) == 0; }, 10s)) << Zapis();
        ZaustaviPrijemDrelmo();
        ljuska.vrata->Pusti(1);
        Zaustavi(10s);
    } else {
        ASSERT_EQ(Citaj(odgovori, 10s), std::vector<std::string>{"da Zahtev za upload logova prihvacen"}) << Zapis();
        Zaustavi(2s);
    }
    ASSERT_TRUE(URedu()) << "acknowledged and not answered\n" << Zapis();

    const int ulazaka = upload->Ulazaka();
    ASSERT_NO_FATAL_FAILURE(Pokreni());
    ASSERT_TRUE(Sacekaj([&] { return upload->Ulazaka() == ulazaka + 1; }, 10s)) << "the repeat did not run\n"
                                                                                << Zapis();
    upload->Pusti(ulazaka + 1);
    EXPECT_EQ(Citaj(odgovori, 10s), kCeoUpload) << Zapis();
    Zaustavi(10s);
    EXPECT_EQ(Ostalo(), 0) << Zapis();
}

INSTANTIATE_TEST_SUITE_P(Ponavljanje, PonovljenPosleOdgovora, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& slucaj) {
                             return std::string(slucaj.param ? "IspustenPreRada" : "PrekinutTokomRada");
                         });

using IspustenPreRada = PotvrdaZahteva;

// An upload delivered behind a request that still runs is dropped at the stop before
// its run began, and comes back to the next start marked redelivered. It runs there as
// any request does: a stop that cuts that run leaves it queued, and a later start runs
// it.
TEST_F(IspustenPreRada, RunsNormallyInTheNextStartAndACutThereLeavesItQueued) {
    ASSERT_NO_FATAL_FAILURE(Pokreni());
    operater->SendToQueue(Red(), {{"tip", "sinhroToggle"}});
    ASSERT_TRUE(Sacekaj([&] { return ljuska.vrata->Ulazaka() == 1; }, 10s)) << Zapis();
    const std::string odgovori = PosaljiUpload();
    // Handed to the client, and waiting there behind the switch.
    ASSERT_TRUE(Sacekaj([&] { return operater->ReadyMessages(Red()) == 0; }, 10s)) << Zapis();
    ZaustaviPrijemDrelmo();
    ljuska.vrata->Pusti(1);
    Zaustavi(10s);
    ASSERT_EQ(upload->Ulazaka(), 0);
    ASSERT_TRUE(URedu()) << Zapis();

    ASSERT_NO_FATAL_FAILURE(Pokreni());
    ASSERT_EQ(Citaj(odgovori, 10s), std::vector<std::string>{"da Zahtev za upload logova prihvacen"}) << Zapis();
    Zaustavi(2s);
    ASSERT_TRUE(URedu()) << "lost at its first cut\n" << Zapis();

    SledeciStartGaIzvrsava(odgovori);
}

struct Prekid {
    const char* naziv;
    bool kvorum;
    // The broker restarts while the upload runs (the request, kept on disk only by a
    // quorum queue, goes with it on a classic one); else the consumer time-out closes the
    // channel, and the request's copy has expired by the time the broker takes it back.
    bool restart;
    // A loop switch comes over the new connection before the run answers and holds the
    // delivering thread, so that nothing reaches the client after the answer but the
    // repeat; else the switch comes after the answer.
    bool prekidacPreOdgovora;
};

class OdgovorenNaNovojVezi : public PotvrdaZahteva, public ::testing::WithParamInterface<Prekid> {};

// An upload's connection ends while it runs, and it answers over the next one. The
// operator later sends the same upload again, and a stop drops it before its run
// (delivered behind a loop switch that holds): the next start runs it, whether the
// first one's copy came back meanwhile and was held, or could never come back.
TEST_P(OdgovorenNaNovojVezi, ARepeatDroppedBeforeItsRunRunsInTheNextStart) {
    const Prekid prekid = GetParam();
    if (prekid.kvorum) operater->DeclareQuorumQueue(Red());
    ASSERT_NO_FATAL_FAILURE(Pokreni());
    const std::size_t oznaka = Log().Mark();
    operater->SendToQueue(Red(), {{"tip", "uploadFiles"}}, true, "", prekid.restart ? "" : "3000");
    ASSERT_TRUE(Sacekaj([&] { return upload->Ulazaka() == 1; }, 10s)) << Zapis();
    if (prekid.restart) {
        cvor->Stop();
        cvor->Start();
        operater = NoviOperater();
    }
    ASSERT_TRUE(zec_test::SacekajLiniju(prodavnica, "Zatvaram konekciju", oznaka, kVracanje)) << Zapis();
    ASSERT_TRUE(Sacekaj([&] { return TZec::Konektovan() && operater->Consumers(Red()) == 1; }, kVracanje))
        << Zapis();

    const auto prekidac = [&] {
        operater->SendToQueue(Red(), {{"tip", "sinhroToggle"}});
        ASSERT_TRUE(Sacekaj([&] { return ljuska.vrata->Ulazaka() == 1; }, 10s)) << Zapis();
    };
    if (prekid.prekidacPreOdgovora) {
        ASSERT_NO_FATAL_FAILURE(prekidac());
    }
    upload->Pusti(1);
    if (!prekid.prekidacPreOdgovora) {
        ASSERT_TRUE(SacekajObraduDrelmo(std::chrono::steady_clock::now() + 30s)) << Zapis();
        ASSERT_NO_FATAL_FAILURE(prekidac());
    }
    operater->SendToQueue(Red(), {{"tip", "uploadFiles"}});
    ASSERT_TRUE(Sacekaj([&] { return operater->ReadyMessages(Red()) == 0; }, 10s)) << Zapis();
    ZaustaviPrijemDrelmo();
    ljuska.vrata->Pusti(1);
    Zaustavi(10s);
    ASSERT_TRUE(URedu()) << "the repeat was acknowledged\n" << Zapis();
    ASSERT_EQ(upload->Ulazaka(), 1) << "the first ran twice\n" << Zapis();

    ASSERT_NO_FATAL_FAILURE(Pokreni());
    EXPECT_TRUE(Sacekaj([&] { return upload->Ulazaka() == 2; }, 10s)) << "the repeat did not run\n" << Zapis();
    upload->Pusti(2);
    Zaustavi(10s);
    EXPECT_EQ(Ostalo(), 0) << Zapis();
}

INSTANTIATE_TEST_SUITE_P(Prekidi, OdgovorenNaNovojVezi,
                         ::testing::Values(Prekid{"Restart", false, true, false},
                                           Prekid{"RestartKvorum", true, true, false},
                                           Prekid{"Istek", false, false, false},
                                           Prekid{"IstekKvorum", true, false, false},
                                           Prekid{"IstekPrekidacPreOdgovora", false, false, true}),
                         [](const ::testing::TestParamInfo<Prekid>& prekid) {
                             return std::string(prekid.param.naziv);
                         });

}  // namespace
