#pragma once
// A deadline for a blocking call that a library makes on the calling thread and that has
// no time-out of its own. While a CallDeadline lives, a watcher thread of its own gives
// the calling thread until the deadline; from then on, as long as the call lasts, it
// shuts down the TCP connection that thread is blocked on (socket_wait.h), so that the
// call returns with the library's network error. Nothing else is touched: only the
// creating thread's wait, and only until End().
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class CallDeadline {
public:
    explicit CallDeadline(std::chrono::milliseconds limit);
    ~CallDeadline();  // ends the watch
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    // Ends the watch (the call has returned); true when the deadline passed and a
    // connection of the call was shut down.
    bool End();

private:
    void Watch(std::chrono::steady_clock::time_point deadline);

    const pid_t thread_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool cut_ = false;
    std::thread watcher_;
};

}  // namespace platform
