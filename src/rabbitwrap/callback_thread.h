#pragma once
// Runs queued calls in order on a thread of its own. The thread and its queue share one
// state that outlives this handle, so a call that is still running when the handle
// goes (a long delivery handler) finishes safely; nothing queued starts afterwards.
#include <chrono>
#include <functional>
#include <memory>

namespace rabbitwrap {

class CallbackThread {
public:
    CallbackThread();
    ~CallbackThread();  // Stop without waiting
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    // Queues the call; dropped once the thread was stopped or finished.
    void Post(std::function<void()> call);
    // Takes no more calls; the queued ones still run, then the thread ends.
    void Finish();
    // Takes no more calls and drops the queued ones; waits up to bound for a call that
    // is running (not when asked from this thread itself). False when it still runs.
    bool Stop(std::chrono::milliseconds bound);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace rabbitwrap
