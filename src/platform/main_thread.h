#pragma once
// The program's main thread as other threads see it: the one thread that touches the
// window and runs the timers. The window brings its own implementation over its event
// loop; headless runs and tests use HeadlessMainThread. The program installs one at
// start; Current() gives it to every thread.
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/exception.h"

namespace platform {

// Raised in a thread that asks the main thread for work after its shutdown began,
// or whose request was still waiting when it began.
class ShutdownError : public Exception {
public:
    ShutdownError() : Exception("The main thread is shutting down") {}
};

class MainThread {
public:
    using TimerId = std::uint64_t;

    virtual ~MainThread() = default;

    // Runs fn on the main thread and waits for it; on the main thread itself fn runs at
    // once. An error that fn raises is raised again in the caller, with its own type.
    // Throws ShutdownError once shutdown began.
    virtual void Synchronize(std::function<void()> fn) = 0;
    // Runs fn on the main thread later, without waiting. False once shutdown began.
    // An error that fn raises goes to the last-resort reporter.
    virtual bool Queue(std::function<void()> fn) = 0;
    // Runs fn on the main thread every interval until StopTimer. Errors go to the
    // last-resort reporter and the timer goes on.
    virtual TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) = 0;
    // Called on the main thread, fn is not called again once it returns.
    virtual void StopTimer(TimerId id) = 0;
    // Runs the event loop on the main thread until Quit.
    virtual void Run() = 0;
    // Begins the shutdown, from any thread: Run returns, waiting requests fail.
    virtual void Quit() = 0;
    virtual bool IsMainThread() const = 0;

    // The installed main thread; std::logic_error when the program has installed none.
    static MainThread& Current();
    // Installs main (or none, with nullptr); the program keeps it alive while installed.
    static void Install(MainThread* main);
    // Removes main when it is the installed one.
    static void Uninstall(MainThread* main);
};

}  // namespace platform
