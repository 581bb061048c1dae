#pragma once
// The main thread of the windowed program: Qt's event loop. Each call or request from
// another thread posts an event to an object that lives on this thread, which takes
// the next one from the shared queue; a request the loop has not begun before the
// shutdown is cancelled, so no caller hangs on a loop that is gone (a plain blocking
// queued call would). Create it on the thread that made the QApplication, after the
// QApplication.
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "platform/queued_main_thread.h"

class QObject;
class QTimer;

namespace platform {

class QtMainThread final : public QueuedMainThread {
public:
    QtMainThread();
    // Begins the shutdown, waits until no other thread is inside Synchronize and
    // uninstalls itself.
    ~QtMainThread() override;

    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) override;
    void StopTimer(TimerId id) override;
    // std::logic_error when called on another thread than the main thread. When the
    // loop ends for any reason, the shutdown has begun.
    void Run() override;

private:
    void CallQueued() override;
    void ShutdownBegan() override;
    void Post(std::function<void()> call);
    void CreateTimer(TimerId id, std::chrono::milliseconds interval, std::function<void()> fn);

    std::unique_ptr<QObject> context_;   // lives on the main thread; the events go to it
    std::map<TimerId, QTimer*> timers_;  // nullptr until made on the main thread
    TimerId nextTimer_ = 1;
};

}  // namespace platform
