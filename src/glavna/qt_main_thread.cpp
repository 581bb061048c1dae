#include "glavna/qt_main_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "platform/last_resort.h"

namespace platform {
namespace {

// Qt's event queue hands an event from the posting thread to the loop's thread under a
// lock of Qt's own, which the thread sanitizer cannot see (Qt is built without it).
// These two tell it of that hand-over, so that it still sees every access of ours; they
// are nothing in other builds.
void HandingOver([[maybe_unused]] QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
}

void TakenOver([[maybe_unused]] QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#endif
}

// One piece of work for the loop, made on any thread and run on the loop's.
class Work final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);

    explicit Work(std::function<void()> fn) : QEvent(kType), fn_(std::move(fn)) {}
    // Qt deletes an event that never ran together with its receiver, on the loop's thread.
    ~Work() override { TakenOver(this); }

    void Run() { fn_(); }

private:
    std::function<void()> fn_;
};

// Lives on the loop's thread; runs the work posted to it.
class Receiver final : public QObject {
public:
    bool event(QEvent* event) override {
        TakenOver(event);
        if (event->type() != Work::kType) return QObject::event(event);
        static_cast<Work*>(event)->Run();
        return true;
    }
};

}  // namespace

QtMainThread::QtMainThread() : context_(std::make_unique<Receiver>()) {}

QtMainThread::~QtMainThread() {
    Close();
    // The timers go with their parent, and calls still posted to it are dropped.
    context_.reset();
}

// Called with the lock held, so that the destructor never removes the context while
// another thread posts to it.
void QtMainThread::Post(std::function<void()> call) {
    auto* work = new Work(std::move(call));
    HandingOver(work);
    QCoreApplication::postEvent(context_.get(), work);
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
