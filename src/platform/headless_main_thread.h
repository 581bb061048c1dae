#pragma once
// The main thread of a run without a window: a plain event loop over a condition
// variable that runs queued calls, synchronous requests and timers in turn. The thread
// that creates it is the main thread. Calls still queued when the shutdown begins are
// dropped.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>

#include "platform/queued_main_thread.h"

namespace platform {

class HeadlessMainThread final : public QueuedMainThread {
public:
    HeadlessMainThread() = default;
    // Begins the shutdown, waits until no other thread is inside Synchronize and
    // uninstalls itself.
    ~HeadlessMainThread() override;

    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) override;
    void StopTimer(TimerId id) override;
    // std::logic_error when called on another thread than the main thread.
    void Run() override;

private:
    struct Timer {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
        std::shared_ptr<const std::function<void()>> fn;
    };

    void CallQueued() override;
    void ShutdownBegan() override;
    bool RunDueTimer(Lock& lock);

    std::condition_variable wake_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
};

}  // namespace platform
