#include "platform/call_deadline.h"

#include <unistd.h>

#include <system_error>

#include "platform/socket_wait.h"

namespace platform {
namespace {

// Past the deadline the thread may be busy for a moment outside its wait (computing,
// or a lock of the library's): look again this often.
constexpr std::chrono::milliseconds kLookAgain{50};

}  // namespace

CallDeadline::CallDeadline(std::chrono::milliseconds limit) : thread_(gettid()) {
    try {
        watcher_ = std::thread([this, deadline = std::chrono::steady_clock::now() + limit] { Watch(deadline); });
    } catch (const std::system_error&) {
        // No thread to spare: the call goes unwatched rather than not at all.
    }
}

CallDeadline::~CallDeadline() { End(); }

bool CallDeadline::End() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return cut_;
}

void CallDeadline::Watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_.wait_until(lock, deadline, [this] { return done_; })) return;
    // Cut under the lock: End() cannot return meanwhile, so the thread is still in the
    // call. A library that answers a cut by trying another connection meets the next cut.
    do {
        if (CutSocketWaitedOnBy(thread_)) cut_ = true;
    } while (!ended_.wait_for(lock, kLookAgain, [this] { return done_; }));
}

}  // namespace platform
