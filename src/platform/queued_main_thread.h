#pragma once
// What every main thread shares: calls and synchronous requests from other threads wait
// in one queue, in order, until the main thread's loop takes them. An implementation
// brings the loop and the timers; two hooks tell it when to take a call and when to end,
// and it takes calls with RunNextCall.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_thread.h"

namespace platform {

class QueuedMainThread : public MainThread {
public:
    QueuedMainThread(const QueuedMainThread&) = delete;
    QueuedMainThread& operator=(const QueuedMainThread&) = delete;

    void Synchronize(std::function<void()> fn) final;
    bool Queue(std::function<void()> fn) final;
    // Calls still queued are dropped and requests still queued fail; a request the loop
    // has begun is waited for to its end, because fn may use the caller's variables.
    void Quit() final;
    bool IsMainThread() const final;

protected:
    using Lock = std::unique_lock<std::mutex>;

    // The thread that creates it is the main thread.
    QueuedMainThread();
    ~QueuedMainThread() override = default;

    // For the implementation's destructor, while its own members still stand: begins the
    // shutdown, waits until no other thread is inside Synchronize and uninstalls.
    void Close();
    // The lock over the queue; an implementation guards its timers with it too.
    Lock Locked() const;
    bool Stopping(const Lock& held) const;
    // Runs the oldest queued call with the lock released; false when none is queued.
    bool RunNextCall(Lock& lock);

    // With the lock held, just before a call joins the queue: the loop must come for it.
    virtual void CallQueued() = 0;
    // With the lock held, once: the shutdown began, the loop must end.
    virtual void ShutdownBegan() = 0;

private:
    struct Request;
    struct Call {
        std::function<void()> fn;          // a queued call, or
        std::shared_ptr<Request> request;  // a synchronous request
    };

    void Answer(Request& request);

    const std::thread::id mainId_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Call> calls_;
    int callers_ = 0;  // threads inside Synchronize
    bool stopping_ = false;
};

}  // namespace platform
