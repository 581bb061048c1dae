#include "platform/headless_main_thread.h"

#include <algorithm>
#include <stdexcept>

#include "platform/last_resort.h"

namespace platform {

using Clock = std::chrono::steady_clock;

HeadlessMainThread::HeadlessMainThread() : mainId_(std::this_thread::get_id()) {}

HeadlessMainThread::~HeadlessMainThread() {
    Quit();
    std::unique_lock<std::mutex> lock(mutex_);
    answered_.wait(lock, [this] { return waiting_ == 0; });
    lock.unlock();
    MainThread::Uninstall(this);
}

void HeadlessMainThread::Synchronize(std::function<void()> fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    auto request = std::make_shared<Request>();
    request->fn = std::move(fn);
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) throw ShutdownError();
    jobs_.push_back({nullptr, request});
    wake_.notify_one();
    ++waiting_;
    answered_.wait(lock, [&] { return request->done || request->cancelled; });
    --waiting_;
    answered_.notify_all();
    if (request->cancelled) throw ShutdownError();
    if (request->error) std::rethrow_exception(request->error);
}

bool HeadlessMainThread::Queue(std::function<void()> fn) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back({std::move(fn), nullptr});
    wake_.notify_one();
    return true;
}

MainThread::TimerId HeadlessMainThread::StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) {
    interval = std::max(interval, std::chrono::milliseconds(1));
    const std::lock_guard<std::mutex> lock(mutex_);
    const TimerId id = nextTimer_++;
    timers_[id] = {interval, Clock::now() + interval, std::make_shared<const std::function<void()>>(std::move(fn))};
    wake_.notify_one();
    return id;
}

void HeadlessMainThread::StopTimer(TimerId id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    timers_.erase(id);
}

void HeadlessMainThread::Run() {
    if (!IsMainThread()) throw std::logic_error("HeadlessMainThread::Run called outside the main thread");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // One due timer and one job per round, so neither can starve the other.
        const bool ranTimer = RunDueTimer(lock);
        if (stopping_) break;
        if (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            RunJob(job);
            job = {};  // captures go outside the lock too
            lock.lock();
            continue;
        }
        if (ranTimer) continue;
        const auto next = std::min_element(timers_.begin(), timers_.end(),
                                           [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == timers_.end()) wake_.wait(lock);
        else wake_.wait_until(lock, next->second.due);
    }
}

void HeadlessMainThread::Quit() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (Job& job : jobs_)
        if (job.request) job.request->cancelled = true;
    jobs_.clear();
    wake_.notify_all();
    answered_.notify_all();
}

bool HeadlessMainThread::IsMainThread() const { return std::this_thread::get_id() == mainId_; }

void HeadlessMainThread::RunJob(Job& job) {
    if (!job.request) {
        RunGuarded("queued call", job.fn);
        return;
    }
    std::exception_ptr error;
    try {
        job.request->fn();
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    job.request->error = error;
    job.request->done = true;
    answered_.notify_all();
}

bool HeadlessMainThread::RunDueTimer(std::unique_lock<std::mutex>& lock) {
    const auto now = Clock::now();
    const auto due = std::min_element(timers_.begin(), timers_.end(),
                                      [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (due == timers_.end() || due->second.due > now) return false;
    Timer& timer = due->second;
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;  // missed rounds are not made up
    const auto fn = timer.fn;
    lock.unlock();
    RunGuarded("timer", *fn);
    lock.lock();
    return true;
}

}  // namespace platform
