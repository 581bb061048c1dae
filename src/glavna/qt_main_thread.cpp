#include "glavna/qt_main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "platform/last_resort.h"

namespace platform {

QtMainThread::QtMainThread() : mainId_(std::this_thread::get_id()), context_(std::make_unique<QObject>()) {}

QtMainThread::~QtMainThread() {
    Quit();
    std::unique_lock<std::mutex> lock(mutex_);
    answered_.wait(lock, [this] { return callers_ == 0; });
    lock.unlock();
    MainThread::Uninstall(this);
    // The timers go with their parent, and calls still queued to it are dropped.
    context_.reset();
}

// Called with mutex_ held, so that the destructor never removes the context while
// another thread posts to it.
void QtMainThread::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(context_.get(), std::move(call), Qt::QueuedConnection);
}

void QtMainThread::Synchronize(std::function<void()> fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    auto request = std::make_shared<Request>();
    request->fn = std::move(fn);
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) throw ShutdownError();
    waiting_.push_back(request);
    ++callers_;
    Post([this, request] { RunRequest(request); });
    answered_.wait(lock, [&] { return request->done || request->cancelled; });
    --callers_;
    answered_.notify_all();
    if (request->cancelled) throw ShutdownError();
    if (request->error) std::rethrow_exception(request->error);
}

void QtMainThread::RunRequest(const std::shared_ptr<Request>& request) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (request->cancelled) return;
        // Begun: from now on the caller waits for the end, whatever the shutdown does,
        // because fn may use the caller's own variables.
        request->started = true;
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), request));
    }
    std::exception_ptr error;
    try {
        request->fn();
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    request->error = error;
    request->done = true;
    answered_.notify_all();
}

bool QtMainThread::Queue(std::function<void()> fn) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    Post([this, fn = std::move(fn)] {
        {
            const std::lock_guard<std::mutex> stopping(mutex_);
            if (stopping_) return;
        }
        RunGuarded("queued call", fn);
    });
    return true;
}

MainThread::TimerId QtMainThread::StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) {
    interval = std::clamp(interval, std::chrono::milliseconds(1), std::chrono::milliseconds(INT_MAX));
    std::unique_lock<std::mutex> lock(mutex_);
    const TimerId id = nextTimer_++;
    if (stopping_) return id;
    timers_[id] = nullptr;
    if (IsMainThread()) {
        lock.unlock();
        CreateTimer(id, interval, std::move(fn));
    } else {
        // A QTimer belongs to the thread that starts it.
        Post([this, id, interval, fn = std::move(fn)]() mutable { CreateTimer(id, interval, std::move(fn)); });
    }
    return id;
}

void QtMainThread::CreateTimer(TimerId id, std::chrono::milliseconds interval, std::function<void()> fn) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto entry = timers_.find(id);
    if (entry == timers_.end() || stopping_) return;
    auto* timer = new QTimer(context_.get());
    timer->setInterval(static_cast<int>(interval.count()));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
        {
            // A timer stopped from another thread is deleted later; it must not fire meanwhile.
            const std::lock_guard<std::mutex> stopped(mutex_);
            if (stopping_ || timers_.count(id) == 0) return;
        }
        RunGuarded("timer", fn);
    });
    timer->start();
    entry->second = timer;
}

void QtMainThread::StopTimer(TimerId id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto entry = timers_.find(id);
    if (entry == timers_.end()) return;
    // deleteLater, because the timer may be the one whose call is running now.
    if (entry->second != nullptr) entry->second->deleteLater();
    timers_.erase(entry);
}

void QtMainThread::Run() {
    if (!IsMainThread()) throw std::logic_error("QtMainThread::Run called outside the main thread");
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
    }
    // A Quit that comes between the check and the loop has posted the loop's end.
    QCoreApplication::exec();
    // However the loop ended, nobody may wait for it any more.
    Quit();
}

void QtMainThread::Quit() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) Post([] { QCoreApplication::exit(0); });
    stopping_ = true;
    for (const auto& request : waiting_) request->cancelled = true;
    waiting_.clear();
    answered_.notify_all();
}

bool QtMainThread::IsMainThread() const { return std::this_thread::get_id() == mainId_; }

}  // namespace platform
