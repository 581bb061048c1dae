#pragma once
// Ctrl-C and SIGTERM as requests to end in order. The signals are blocked in every
// thread (call before any thread starts) and taken by one thread of their own, which
// hands each to the main thread.
#include <functional>
#include <memory>

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts later.
void BlokirajSignaleZaKraj();

// While it exists, a thread waits for the signals and runs zahtev for each, on that
// thread. Once it is destroyed zahtev is never called again, so zahtev may refer to
// objects that live no longer than the listener; the thread itself ends with the process.
class SlusalacSignalaZaKraj {
public:
    explicit SlusalacSignalaZaKraj(std::function<void()> zahtev);
    ~SlusalacSignalaZaKraj();
    SlusalacSignalaZaKraj(const SlusalacSignalaZaKraj&) = delete;
    SlusalacSignalaZaKraj& operator=(const SlusalacSignalaZaKraj&) = delete;

private:
    struct Stanje;
    std::shared_ptr<Stanje> stanje_;
};
