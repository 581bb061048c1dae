/*
 * Runs tasks on threads started on demand. Run hands a task to an idle worker or starts a new
 * thread, and a worker left idle for idleLimit ends and is joined by the next Run. pending_ counts
 * queued and running tasks, and WaitAll and Shutdown wait for it to reach zero.
 */
#include "platform/task_pool.h"

#include <stdexcept>

#include "platform/last_resort.h"

namespace platform {
namespace {

// Set in each worker, so a task that calls WaitAll or Shutdown on its own pool throws instead of
// waiting for itself.
thread_local const TaskPool* currentPool = nullptr;

}  // namespace

TaskPool::TaskPool(std::chrono::milliseconds idleLimit) : idleLimit_(idleLimit) {}

TaskPool::~TaskPool() { Shutdown(); }

bool TaskPool::Run(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(mutex_);
    JoinRetired(lock);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
    ++pending_;
    // With one idle worker, a queue of one wakes it; a second queued task gets a new thread.
    if (queue_.size() <= idle_) {
        workAvailable_.notify_one();
    } else {
        threads_.emplace_back([this] { Work(); });
    }
    return true;
}

std::size_t TaskPool::Pending() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

void TaskPool::WaitAll() {
    RefuseOwnThread("WaitAll");
    std::unique_lock<std::mutex> lock(mutex_);
    allDone_.wait(lock, [this] { return pending_ == 0; });
}

void TaskPool::Shutdown() {
    RefuseOwnThread("Shutdown");
    std::list<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        // Run refuses new tasks from here on, but the tasks already queued still run.
        allDone_.wait(lock, [this] { return pending_ == 0; });
        threads.swap(threads_);
        // Retired threads are still in threads_, so they are joined below with the rest.
        retired_.clear();
    }
    // The idle workers wake, find the queue empty while stopping_ is set, and return without
    // retiring.
    workAvailable_.notify_all();
    for (auto& thread : threads) thread.join();
}

void TaskPool::Work() {
    currentPool = this;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        // When idleLimit passes with the queue still empty, the thread ends.
        workAvailable_.wait_for(lock, idleLimit_, [this] { return !queue_.empty() || stopping_; });
        --idle_;
        if (queue_.empty()) {
            // During shutdown nothing is recorded, because Shutdown joins every thread itself.
            if (!stopping_) retired_.push_back(std::this_thread::get_id());
            return;
        }
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        RunGuarded("task", task);
        task = nullptr;  // the task's captures go before the pool counts it done
        lock.lock();
        if (--pending_ == 0) allDone_.notify_all();
    }
}

// Threads that ended for idleness are joined by the next caller, outside the lock.
void TaskPool::JoinRetired(std::unique_lock<std::mutex>& lock) {
    if (retired_.empty()) return;
    std::list<std::thread> done;
    for (const auto id : retired_) {
        for (auto it = threads_.begin(); it != threads_.end(); ++it) {
            if (it->get_id() != id) continue;
            done.splice(done.end(), threads_, it);
            break;
        }
    }
    retired_.clear();
    lock.unlock();
    // A retired thread has already left its loop, so each join waits only for it to return.
    for (auto& thread : done) thread.join();
    lock.lock();
}

void TaskPool::RefuseOwnThread(const char* what) const {
    if (currentPool == this) throw std::logic_error(std::string("TaskPool::") + what + " called from its own task");
}

}  // namespace platform
