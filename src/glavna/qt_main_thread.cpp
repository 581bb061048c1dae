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

QtMainThread::QtMainThread() : context_(std::make_unique<QObject>()) {}

QtMainThread::~QtMainThread() {
    Close();
    // The timers go with their parent, and calls still posted to it are dropped.
    context_.reset();
}

// Called with the lock held, so that the destructor never removes the context while
// another thread posts to it.
void QtMainThread::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(context_.get(), std::move(call), Qt::QueuedConnection);
}

// One posted call per queued one keeps them in order among Qt's other events.
void QtMainThread::CallQueued() {
    Post([this] {
        Lock lock = Locked();
        RunNextCall(lock);
    });
}

void QtMainThread::ShutdownBegan() {
    Post([] { QCoreApplication::exit(0); });
}

MainThread::TimerId QtMainThread::StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) {
    interval = std::clamp(interval, std::chrono::milliseconds(1), std::chrono::milliseconds(INT_MAX));
    Lock lock = Locked();
    const TimerId id = nextTimer_++;
    if (Stopping(lock)) return id;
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
    const Lock lock = Locked();
    const auto entry = timers_.find(id);
    if (entry == timers_.end() || Stopping(lock)) return;
    auto* timer = new QTimer(context_.get());
    timer->setInterval(static_cast<int>(interval.count()));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
        {
            // A timer stopped from another thread is deleted later; it must not fire meanwhile.
            const Lock stopped = Locked();
            if (Stopping(stopped) || timers_.count(id) == 0) return;
        }
        RunGuarded("timer", fn);
    });
    timer->start();
    entry->second = timer;
}

void QtMainThread::StopTimer(TimerId id) {
    const Lock lock = Locked();
    const auto entry = timers_.find(id);
    if (entry == timers_.end()) return;
    // deleteLater, because the timer may be the one whose call is running now.
    if (entry->second != nullptr) entry->second->deleteLater();
    timers_.erase(entry);
}

void QtMainThread::Run() {
    if (!IsMainThread()) throw std::logic_error("QtMainThread::Run called outside the main thread");
    {
        const Lock lock = Locked();
        if (Stopping(lock)) return;
    }
    // A Quit that comes between the check and the loop has posted the loop's end.
    QCoreApplication::exec();
    // However the loop ended, nobody may wait for it any more.
    Quit();
}

}  // namespace platform
