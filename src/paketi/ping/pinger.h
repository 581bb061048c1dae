#pragma once
// The reachability probe and its continuous tests.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "paketi/ping/ping_log.h"

class TPinger {
public:
    TPinger();
    // Stops a running continuous test and waits for it.
    ~TPinger();
    TPinger(const TPinger&) = delete;
    TPinger& operator=(const TPinger&) = delete;

    // True only when a TCP connection to host:port was made within about 3 seconds.
    bool ProveriPort(const std::string& host, int port) const;

    // Repeat an ICMP echo (a TCP connect) every `interval` ms until ZaustaviTest, feeding
    // PingLog; successes are logged when logujUspehe is set. False while a test runs.
    // Starting and stopping belong to the owner's thread.
    bool StartTrajniTest(const std::string& host, int interval, bool logujUspehe);
    bool StartTrajniPortTest(const std::string& host, unsigned port, int interval, bool logujUspehe);
    // Sets Stop and wakes the test; it ends before its next attempt.
    void ZaustaviTest();

    std::thread Zadatak;
    std::unique_ptr<TPingLog> PingLog;
    std::condition_variable Uslov;
    std::mutex Mutex;  // guards Stop
    bool Stop = false;
    bool Zastavica = false;

private:
    template <typename Pokusaj>
    bool Pokreni(Pokusaj pokusaj, int interval, bool logujUspehe, int nivoUspeha, std::string opis);
};
