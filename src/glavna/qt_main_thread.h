#pragma once
// The main thread of the windowed program: Qt's event loop. Requests from other
// threads travel as queued calls to an object that lives on this thread; a waiting
// request that the loop has not begun before the shutdown is cancelled, so no caller
// hangs on a loop that is gone (a plain blocking queued call would). Create it on the
// thread that made the QApplication, after the QApplication.
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/main_thread.h"

class QObject;
class QTimer;

namespace platform {

class QtMainThread final : public MainThread {
public:
    QtMainThread();
    // Begins the shutdown, waits until no other thread is inside Synchronize and
    // uninstalls itself.
    ~QtMainThread() override;
    QtMainThread(const QtMainThread&) = delete;
    QtMainThread& operator=(const QtMainThread&) = delete;

    void Synchronize(std::function<void()> fn) override;
    bool Queue(std::function<void()> fn) override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> fn) override;
    void StopTimer(TimerId id) override;
    // std::logic_error when called on another thread than the main thread. When the
    // loop ends for any reason, the shutdown has begun.
    void Run() override;
    void Quit() override;
    bool IsMainThread() const override;

private:
    struct Request {
        std::function<void()> fn;
        std::exception_ptr error;
        bool started = false;
        bool done = false;
        bool cancelled = false;
    };

    void Post(std::function<void()> call);
    void RunRequest(const std::shared_ptr<Request>& request);
    void CreateTimer(TimerId id, std::chrono::milliseconds interval, std::function<void()> fn);

    const std::thread::id mainId_;
    std::unique_ptr<QObject> context_;  // lives on the main thread; queued calls go to it
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<std::shared_ptr<Request>> waiting_;  // posted, not yet begun
    int callers_ = 0;                                // threads inside Synchronize
    std::map<TimerId, QTimer*> timers_;              // nullptr until made on the main thread
    TimerId nextTimer_ = 1;
    bool stopping_ = false;
};

}  // namespace platform
