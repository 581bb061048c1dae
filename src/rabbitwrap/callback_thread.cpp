/*
 * Runs posted calls in order on a detached worker thread. The worker and the handle share one
 * Shared block through shared_ptr, so the block lives until both have let go. Post appends under
 * the mutex; the worker takes one call at a time and runs it with the lock released. The changed
 * condition wakes the worker when a call arrives or accepting ends, and wakes Stop when a call
 * finishes. Finish lets the queue drain, while Stop clears it and waits on running.
 */
#include "rabbitwrap/callback_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rabbitwrap {

// running is true only while the worker runs a call outside the lock, and thread holds the
// worker's id so Stop can tell when it is called from inside a call.
struct CallbackThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    bool accepting = true;
    bool running = false;
    std::thread::id thread;
};

namespace {

// A call's error has nowhere to go across the C interface: the caller's callbacks
// catch their own, and what still escapes is dropped so the thread lives on.
void RunQuietly(const std::function<void()>& call) noexcept {
    try {
        call();
    } catch (...) {
    }
}

}  // namespace

CallbackThread::CallbackThread() : shared_(std::make_shared<Shared>()) {
    std::thread worker([shared = shared_] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        for (;;) {
            shared->changed.wait(lock, [&] { return !shared->queue.empty() || !shared->accepting; });
            // Waking with an empty queue means accepting went false, so the worker ends and drops
            // its share of the state.
            if (shared->queue.empty()) break;
            std::function<void()> call = std::move(shared->queue.front());
            shared->queue.pop_front();
            shared->running = true;
            lock.unlock();
            RunQuietly(call);
            // The call and what it captured are destroyed before running is cleared, so a Stop
            // that sees running false finds them gone.
            call = nullptr;
            lock.lock();
            shared->running = false;
            shared->changed.notify_all();
        }
    });
    shared_->thread = worker.get_id();
    worker.detach();
}

CallbackThread::~CallbackThread() { Stop(std::chrono::milliseconds(0)); }

void CallbackThread::Post(std::function<void()> call) {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->accepting) return;
    shared_->queue.push_back(std::move(call));
    shared_->changed.notify_all();
}

void CallbackThread::Finish() {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->accepting = false;
    shared_->changed.notify_all();
}

bool CallbackThread::Stop(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->accepting = false;
    shared_->queue.clear();
    shared_->changed.notify_all();
    // Inside a running call, waiting would wait for itself; running is true there, so this returns
    // false at once.
    if (std::this_thread::get_id() == shared_->thread) return !shared_->running;
    // A bound of zero only reports whether a call is running right now, which is what the
    // destructor uses.
    return shared_->changed.wait_for(lock, bound, [&] { return !shared_->running; });
}

}  // namespace rabbitwrap
