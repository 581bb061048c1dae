/*
 * Keeps timers in a map by id, each with its interval, its next due time and a shared callback,
 * all guarded by the base class lock. Run takes at most one due timer and one queued call per
 * round, and otherwise sleeps on wake_ until the earliest due time. StartTimer, CallQueued and
 * ShutdownBegan notify wake_ so that a sleeping Run looks again.
 */
#include "platform/headless_main_thread.h"

#include <algorithm>
#include <stdexcept>

#include "platform/last_resort.h"

namespace platform {

using Clock = std::chrono::steady_clock;

HeadlessMainThread::~HeadlessMainThread() { Close(); }

MainThread::TimerId HeadlessMainThread::StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) {
    // A zero or negative interval becomes 1 ms, so rescheduling always moves the due time forward.
    interval = std::max(interval, std::chrono::milliseconds(1));
    const Lock lock = Locked();
    const TimerId id = nextTimer_++;
    timers_[id] = {interval, Clock::now() + interval, std::make_shared<const std::function<void()>>(std::move(fn))};
    wake_.notify_one();
    return id;
}

void HeadlessMainThread::StopTimer(TimerId id) {
    const Lock lock = Locked();
    timers_.erase(id);
}

void HeadlessMainThread::Run() {
    if (!IsMainThread()) throw std::logic_error("HeadlessMainThread::Run called outside the main thread");
    Lock lock = Locked();
    while (!Stopping(lock)) {
        // One due timer and one call per round, so neither can starve the other.
        const bool ranTimer = RunDueTimer(lock);
        // Checked again because the timer ran with the lock released.
        if (Stopping(lock)) break;
        if (RunNextCall(lock) || ranTimer) continue;
        const auto next = std::min_element(timers_.begin(), timers_.end(),
                                           [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == timers_.end()) wake_.wait(lock);
        else wake_.wait_until(lock, next->second.due);
    }
}

void HeadlessMainThread::CallQueued() { wake_.notify_one(); }

void HeadlessMainThread::ShutdownBegan() { wake_.notify_all(); }

bool HeadlessMainThread::RunDueTimer(Lock& lock) {
    const auto now = Clock::now();
    const auto due = std::min_element(timers_.begin(), timers_.end(),
                                      [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (due == timers_.end() || due->second.due > now) return false;
    Timer& timer = due->second;
    timer.due += timer.interval;
    // For example, with an interval of 100 ms, due at 1000 and now at 1350: 1100 is already past,
    // so the next due time is 1450.
    if (timer.due <= now) timer.due = now + timer.interval;  // missed rounds are not made up
    // The copied pointer keeps the callback alive while the lock is released, even if StopTimer
    // erases the entry meanwhile.
    const auto fn = timer.fn;
    lock.unlock();
    RunGuarded("timer", *fn);
    lock.lock();
    return true;
}

}  // namespace platform
