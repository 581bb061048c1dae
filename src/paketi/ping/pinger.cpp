/*
 * TPinger runs at most one continuous test at a time on its thread Zadatak. Pokreni starts a loop
 * that makes an attempt, records it in PingLog, logs it and waits the interval on Uslov.
 * ZaustaviTest sets Stop under Mutex and notifies, and the loop returns at its next check. The
 * destructor stops and joins, so the captured this never outlives the object.
 */
#include "paketi/ping/pinger.h"

#include <chrono>

#include "paketi/ping/echo_proba.h"
#include "paketi/ping/tcp_proba.h"

namespace {

constexpr std::chrono::milliseconds kCekanjePorta{3000};
constexpr std::chrono::milliseconds kCekanjeTrajnogTesta{1000};

}  // namespace

TPinger::TPinger() : PingLog(std::make_unique<TPingLog>()) {}

TPinger::~TPinger() {
    ZaustaviTest();
    if (Zadatak.joinable()) Zadatak.join();
}

bool TPinger::ProveriPort(const std::string& host, int port) const { return PoveziTcp(host, port, kCekanjePorta); }

bool TPinger::StartTrajniTest(const std::string& host, int interval, bool logujUspehe) {
    return Pokreni([host] { return PosaljiEcho(host, kCekanjeTrajnogTesta); }, interval, logujUspehe, 1,
                   "Ping " + host);
}

bool TPinger::StartTrajniPortTest(const std::string& host, unsigned port, int interval, bool logujUspehe) {
    // A port above 65535 becomes 0, which PoveziTcp refuses, so every attempt of such a test
    // fails.
    const int brojPorta = port > 65535 ? 0 : static_cast<int>(port);
    return Pokreni([host, brojPorta] { return PoveziTcp(host, brojPorta, kCekanjeTrajnogTesta); }, interval,
                   logujUspehe, 2, "Port " + host + ":" + std::to_string(port));
}

void TPinger::ZaustaviTest() {
    {
        std::lock_guard lock(Mutex);
        Stop = true;
    }
    Uslov.notify_all();
}

template <typename Pokusaj>
bool TPinger::Pokreni(Pokusaj pokusaj, int interval, bool logujUspehe, int nivoUspeha, std::string opis) {
    {
        std::lock_guard lock(Mutex);
        // A stopped test may be replaced; a running one may not.
        if (Zadatak.joinable() && !Stop) return false;
    }
    if (Zadatak.joinable()) Zadatak.join();
    Stop = false;
    // The attempt and the description are copied into the thread, which reads PingLog through the
    // captured this.
    Zadatak = std::thread([this, pokusaj, interval, logujUspehe, nivoUspeha, opis] {
        try {
            for (;;) {
                {
                    std::lock_guard provera(Mutex);
                    if (Stop) return;
                }
                const auto pocetak = std::chrono::steady_clock::now();
                const bool uspeh = pokusaj();
                // The measured time covers the whole attempt, name resolution included.
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pocetak);
                if (uspeh) {
                    PingLog->Dodaj(static_cast<unsigned>(ms.count()));
                    if (logujUspehe)
                        PingLog->Logger->Zapisi(opis + " uspesno " + std::to_string(ms.count()) + " ms", nivoUspeha);
                } else {
                    PingLog->DodajNeuspeh();
                    // Failures are always logged, at level 3; successes use level 1 for echo tests
                    // and 2 for port tests.
                    PingLog->Logger->Zapisi(opis + " neuspesno", 3);
                }
                std::unique_lock cekanje(Mutex);
                // A negative interval is treated as 0. The predicate ends the wait as soon as Stop
                // is set and ignores spurious wakeups.
                Uslov.wait_for(cekanje, std::chrono::milliseconds(interval > 0 ? interval : 0),
                               [this] { return Stop; });
                // Checking Stop here means a test stopped during its wait makes no further
                // attempt.
                if (Stop) return;
            }
        } catch (...) {
            // No error leaves the test's thread; the test simply ends.
        }
    });
    return true;
}
