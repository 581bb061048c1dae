#pragma once
// The main thread of a run without a window: a plain event loop over a condition
// variable that runs queued calls, synchronous requests and timers in turn. The thread
// that creates it is the main thread. Calls still queued when the shutdown begins are
// dropped.
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_thread.h"

namespace platform {

class HeadlessMainThread final : public MainThread {
public:
    HeadlessMainThread();
    // Begins the shutdown, waits until no other thread is inside Synchronize and
    // uninstalls itself.
    ~HeadlessMainThread() override;
    HeadlessMainThread(const HeadlessMainThread&) = delete;
    HeadlessMainThread& operator=(const HeadlessMainThread&) = delete;

    void Synchronize(std::function<void()> fn) override;
    bool Queue(std::function<void()> fn) override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) override;
    void StopTimer(TimerId id) override;
    // std::logic_error when called on another thread than the main thread.
    void Run() override;
    void Quit() override;
    bool IsMainThread() const override;

private:
    struct Request {
        std::function<void()> fn;
        std::exception_ptr error;
        bool done = false;
        bool cancelled = false;
    };
    struct Job {
        std::function<void()> fn;          // a queued call, or
        std::shared_ptr<Request> request;  // a synchronous request
    };
    struct Timer {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
        std::shared_ptr<const std::function<void()>> fn;
    };

    void RunJob(Job& job);
    bool RunDueTimer(std::unique_lock<std::mutex>& lock);

    const std::thread::id mainId_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable answered_;
    std::deque<Job> jobs_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
    int waiting_ = 0;
    bool stopping_ = false;
};

}  // namespace platform
