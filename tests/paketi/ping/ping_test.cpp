/*
 * Tests TPinger's single port probe, its lasting port and echo tests, and TPingLog's counters, all
 * against sockets on 127.0.0.1. Loopback binds a TCP socket to a port the kernel picks, listens
 * when asked, and can fill its accept queue so later connects stall. PingTest points the log
 * folder at a fresh temporary directory through environment variables and resets the log worker's
 * instance around each test, so a test reads only the log it wrote. Lasting tests are started,
 * left to run for a while or awaited through their log lines, then stopped with ZaustaviTest and
 * Zadatak joined before the counts are read.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "paketi/ping/pinger.h"
#include "platform/date_time.h"
#include "services/log_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

// A TCP socket on 127.0.0.1 with a port the system chose; listening when asked.
class Loopback {
public:
    // If socket fails, fd_ is negative and the bind expectation below reports it.
    explicit Loopback(bool slusa, int red = 16) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        // sin_port was left 0 for bind, so the kernel chose the port; getsockname reads it back
        // into a.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        if (slusa) {
            EXPECT_EQ(listen(fd_, red), 0);
        }
    }
    ~Loopback() {
        // Also closes every client socket NapuniRed opened, whether or not it connected.
        for (const int k : klijenti_) close(k);
        close(fd_);
    }
    int Port() const { return port_; }

    // Connects until the accept queue is full: a connect that does not complete within
    // 300 ms had its SYN dropped.
    bool NapuniRed() {
        // At most 32 tries; with a backlog of 0 the queue fills after very few, and false means
        // every one connected.
        for (int i = 0; i < 32; ++i) {
            const int k = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            klijenti_.push_back(k);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(port_));
            connect(k, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{k, POLLOUT, 0};
            // The socket is non-blocking, so connect returns at once; poll timing out (0) means
            // the handshake never finished.
            if (poll(&p, 1, 300) == 0) return true;
        }
        return false;
    }

private:
    int fd_;
    int port_ = 0;
    std::vector<int> klijenti_;
};

class PingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so sablon then holds the created directory's path.
        char sablon[] = "/tmp/kolvira-ping-XXXXXX";
        ASSERT_NE(mkdtemp(sablon), nullptr);
        folder_ = sablon;
        setenv("KOLVIRA_LOG_FOLDER", folder_.c_str(), 1);
        // The fallback names a file in the fresh folder that the test never creates.
        setenv("KOLVIRA_CONFIG_FALLBACK", (folder_ + "/nema.json").c_str(), 1);
        // Reset only after the variables are set, so no instance from an earlier test is kept.
        TLogWorker::UnistiInstancu();
    }
    void TearDown() override {
        TLogWorker::UnistiInstancu();
        unsetenv("KOLVIRA_LOG_FOLDER");
        unsetenv("KOLVIRA_CONFIG_FALLBACK");
        std::filesystem::remove_all(folder_);
    }
    std::string Log() const {
        // The file is named after today's date, e.g. "log 05-03-2024.log"; a test running across
        // midnight would read the new day's file.
        std::ifstream ulaz(folder_ + "/log " + platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()) +
                           ".log");
        std::ostringstream s;
        s << ulaz.rdbuf();
        return s.str();
    }
    // Waits until the log holds the text n times, as each attempt of a lasting test
    // writes its line: within a bound a busy machine meets, not a fixed pause.
    bool SacekajLinije(const std::string& tekst, std::size_t n) const {
        const auto kraj = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string log = Log();
            std::size_t nadjeno = 0;
            // Searching again from mesto + 1 also counts overlapping matches.
            for (std::size_t mesto = log.find(tekst); mesto != std::string::npos; mesto = log.find(tekst, mesto + 1))
                ++nadjeno;
            if (nadjeno >= n) return true;
            if (Clock::now() > kraj) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::string folder_;
};

TEST_F(PingTest, ProveriPortIsTrueOnlyWhenTheConnectionIsMade) {
    // A label longer than 63 characters cannot be put into a query, so the resolver
    // refuses the name itself and no packet leaves this machine.
    const std::string kNerazresivo = std::string(64, 'x') + ".invalid";
    const Loopback otvoren(true);
    // The temporary is destroyed at the end of the statement, closing its socket, so nothing
    // listens on that port and a connect is refused.
    const int zatvoren = Loopback(false).Port();  // bound, never listening, then released
    const struct {
        const char* opis;
        std::string host;
        int port;
        bool ocekivano;
    } slucajevi[] = {
        {"listening port", "127.0.0.1", otvoren.Port(), true},
        {"listening port by name", "localhost", otvoren.Port(), true},
        {"closed port", "127.0.0.1", zatvoren, false},
        {"unresolvable name", kNerazresivo, otvoren.Port(), false},
        {"port 0", "127.0.0.1", 0, false},
        {"port above 65535", "127.0.0.1", 70000, false},
        {"negative port", "127.0.0.1", -1, false},
    };
    const TPinger pinger;
    for (const auto& slucaj : slucajevi) {
        const auto pocetak = Clock::now();
        // Each case must also return within 2 s, so a refusal or a rejected name is found without
        // waiting out a time-out.
        EXPECT_EQ(pinger.ProveriPort(slucaj.host, slucaj.port), slucaj.ocekivano) << slucaj.opis;
        EXPECT_LT(Clock::now() - pocetak, std::chrono::seconds(2)) << slucaj.opis;
    }
}

TEST_F(PingTest, ProveriPortGivesUpOnAListenerThatNeverAcceptsWithinTheTimeOut) {
    // Backlog 0: once NapuniRed fills the queue, the probe's SYN is dropped and its connect never
    // completes.
    Loopback pun(true, 0);
    ASSERT_TRUE(pun.NapuniRed());
    const auto pocetak = Clock::now();
    EXPECT_FALSE(TPinger().ProveriPort("127.0.0.1", pun.Port()));
    const auto trajanje = Clock::now() - pocetak;
    // The 2.9 to 3.5 s window brackets a three-second time-out.
    EXPECT_GE(trajanje, std::chrono::milliseconds(2900));
    EXPECT_LT(trajanje, std::chrono::milliseconds(3500));
}

TEST_F(PingTest, PingLogKeepsCountExtremesAndSamples) {
    TPingLog log;
    EXPECT_TRUE(log.Uzorci.empty());
    EXPECT_EQ(log.Broj, 0u);
    EXPECT_EQ(log.Minimum, 999999u);
    EXPECT_EQ(log.Maksimum, 0u);
    EXPECT_EQ(log.Logger->LogWorker, TLogWorker::DajInstancu());

    log.Dodaj(5);
    log.Dodaj(2);
    // A failure raises Broj but adds no sample and leaves the extremes alone: two samples, Broj 3.
    log.DodajNeuspeh();
    EXPECT_EQ(log.Minimum, 2u);
    EXPECT_EQ(log.Maksimum, 5u);
    EXPECT_EQ(log.Uzorci, (std::vector<std::uint32_t>{5, 2}));
    EXPECT_EQ(log.Broj, 3u);

    TPingLog velik;
    // A sample equal to the starting minimum leaves Minimum at 999999 and still sets Maksimum.
    velik.Dodaj(999999);
    EXPECT_EQ(velik.Minimum, 999999u);
    EXPECT_EQ(velik.Maksimum, 999999u);
}

TEST_F(PingTest, NewPingerIsIdle) {
    const TPinger pinger;
    EXPECT_FALSE(pinger.Zadatak.joinable());
    EXPECT_FALSE(pinger.Stop);
    EXPECT_FALSE(pinger.Zastavica);
    ASSERT_NE(pinger.PingLog, nullptr);
    EXPECT_EQ(pinger.PingLog->Broj, 0u);
}

TEST_F(PingTest, PortTestCountsAttemptsAndDestructorStopsIt) {
    const Loopback otvoren(true, 64);
    auto pinger = std::make_unique<TPinger>();
    // A second start while the first runs is refused; at 20 ms between attempts, 300 ms gives room
    // for at least three.
    ASSERT_TRUE(pinger->StartTrajniPortTest("127.0.0.1", static_cast<unsigned>(otvoren.Port()), 20, true));
    EXPECT_FALSE(pinger->StartTrajniPortTest("127.0.0.1", static_cast<unsigned>(otvoren.Port()), 20, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pinger->ZaustaviTest();
    pinger->Zadatak.join();
    EXPECT_GE(pinger->PingLog->Broj, 3u);
    // Every attempt against a listening port succeeds, so each one leaves a sample.
    EXPECT_EQ(pinger->PingLog->Uzorci.size(), pinger->PingLog->Broj);

    // A long wait between attempts does not hold the destructor.
    ASSERT_TRUE(pinger->StartTrajniPortTest("127.0.0.1", static_cast<unsigned>(otvoren.Port()), 60000, false));
    const auto pocetak = Clock::now();
    pinger.reset();
    EXPECT_LT(Clock::now() - pocetak, std::chrono::seconds(2));
}

TEST_F(PingTest, FailedAttemptsAreCountedAndLoggedAtCritical) {
    // Nothing listens on this port, so every attempt fails.
    const int zatvoren = Loopback(false).Port();
    {
        TPinger pinger;
        ASSERT_TRUE(pinger.StartTrajniPortTest("127.0.0.1", static_cast<unsigned>(zatvoren), 20, true));
        EXPECT_TRUE(SacekajLinije(" neuspesno", 2)) << Log();
        pinger.ZaustaviTest();
        pinger.Zadatak.join();
        EXPECT_GE(pinger.PingLog->Broj, 2u);
        EXPECT_TRUE(pinger.PingLog->Uzorci.empty());
    }
    // Checked after the pinger's scope ends, so its destructor has run before the log is read.
    EXPECT_NE(Log().find(" - Critical - Port 127.0.0.1:" + std::to_string(zatvoren)), std::string::npos) << Log();
}

TEST_F(PingTest, EchoTestOfLoopbackCountsEveryAttempt) {
    // Unprivileged ICMP sockets may be closed to this process's group
    // (net.ipv4.ping_group_range); then every attempt counts as a failure.
    const int icmp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    // The probe socket is opened only to learn whether ICMP sockets are allowed, then closed.
    const bool dozvoljen = icmp >= 0;
    if (dozvoljen) close(icmp);

    TPinger pinger;
    ASSERT_TRUE(pinger.StartTrajniTest("127.0.0.1", 20, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pinger.ZaustaviTest();
    pinger.Zadatak.join();
    EXPECT_GE(pinger.PingLog->Broj, 2u);
    // Allowed, every loopback echo answers and leaves a sample; refused, none does.
    EXPECT_EQ(pinger.PingLog->Uzorci.size(), dozvoljen ? pinger.PingLog->Broj : 0u);
}

}  // namespace
