#pragma once
// The bound on a request to end that must not wait: once armed, the process ends at the
// deadline unless it has ended by then, whatever the main thread is doing (a start-up
// check, a tax-number check or a refresh waiting for the server). A step still running
// then ends with the process: the server rolls its transaction back, and the replay's
// positions make a repeat safe. Exit code 0, as after an orderly close.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

class KrajURoku {
public:
    // izlaz ends the process (std::_Exit(0)); a test gives one that only records.
    explicit KrajURoku(std::chrono::milliseconds rok, std::function<void()> izlaz = [] { std::_Exit(0); });
    // Disarms: once it has returned, the process is never ended from here.
    ~KrajURoku();
    KrajURoku(const KrajURoku&) = delete;
    KrajURoku& operator=(const KrajURoku&) = delete;

    // Arms the bound from now; from any thread, once (a later call changes nothing).
    void Pokreni();
    // From now on the shell's tasks have all ended: an end at the deadline no longer
    // says that work was left unfinished.
    void PosloviZavrseni();
    // Ends the process at once, as the deadline would.
    [[noreturn]] void IzadjiSada();

private:
    // With mutex_ held.
    void Izadji();

    const std::chrono::milliseconds rok_;
    const std::function<void()> izlaz_;
    std::mutex mutex_;
    std::condition_variable promena_;
    bool pokrenut_ = false;
    bool gotovo_ = false;  // the bound is no longer needed
    bool posloviZavrseni_ = false;
    std::thread nit_;
};
