#include "platform/queued_main_thread.h"

#include <exception>
#include <utility>

#include "platform/last_resort.h"

namespace platform {

struct QueuedMainThread::Request {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
    bool cancelled = false;
};

QueuedMainThread::QueuedMainThread() : mainId_(std::this_thread::get_id()) {}

void QueuedMainThread::Close() {
    Quit();
    Lock lock(mutex_);
    answered_.wait(lock, [this] { return callers_ == 0; });
    lock.unlock();
    MainThread::Uninstall(this);
}

void QueuedMainThread::Synchronize(std::function<void()> fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    auto request = std::make_shared<Request>();
    request->fn = std::move(fn);
    Lock lock(mutex_);
    if (stopping_) throw ShutdownError();
    // The hook first: should it fail, nothing is left queued that uses the caller's variables.
    CallQueued();
    calls_.push_back({nullptr, request});
    ++callers_;
    answered_.wait(lock, [&] { return request->done || request->cancelled; });
    --callers_;
    answered_.notify_all();
    if (request->cancelled) throw ShutdownError();
    // Taken out under the lock: the main thread kept no reference, so the error is freed
    // here, after all that reads it, and never on the other thread.
    const std::exception_ptr error = std::move(request->error);
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

bool QueuedMainThread::Queue(std::function<void()> fn) {
    const Lock lock(mutex_);
    if (stopping_) return false;
    CallQueued();
    calls_.push_back({std::move(fn), nullptr});
    return true;
}

void QueuedMainThread::Quit() {
    std::deque<Call> dropped;  // their captures go outside the lock
    const Lock lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    for (Call& call : calls_)
        if (call.request) call.request->cancelled = true;
    dropped.swap(calls_);
    answered_.notify_all();
    ShutdownBegan();
}

bool QueuedMainThread::IsMainThread() const { return std::this_thread::get_id() == mainId_; }

QueuedMainThread::Lock QueuedMainThread::Locked() const { return Lock(mutex_); }

bool QueuedMainThread::Stopping(const Lock&) const { return stopping_; }

bool QueuedMainThread::RunNextCall(Lock& lock) {
    if (calls_.empty()) return false;
    Call call = std::move(calls_.front());
    calls_.pop_front();
    lock.unlock();
    if (call.request) Answer(*call.request);
    else RunGuarded("queued call", call.fn);
    call = {};  // captures go outside the lock too
    lock.lock();
    return true;
}

void QueuedMainThread::Answer(Request& request) {
    std::exception_ptr error;
    try {
        request.fn();
    } catch (...) {
        error = std::current_exception();
    }
    const Lock lock(mutex_);
    request.error = std::move(error);
    request.done = true;
    answered_.notify_all();
}

}  // namespace platform
