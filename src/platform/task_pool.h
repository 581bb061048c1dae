#pragma once
// Runs tasks on threads of its own. A task starts at once: on an idle thread when there
// is one, on a new thread otherwise, so a task that blocks for minutes (a broker
// session, a long upload) never holds up the others. Threads idle for longer than the
// idle limit end. An error escaping a task goes to the last-resort reporter.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class TaskPool {
public:
    explicit TaskPool(std::chrono::milliseconds idleLimit = std::chrono::seconds(60));
    ~TaskPool();  // Shutdown()
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // False, and the task is dropped, once shutdown began.
    bool Run(std::function<void()> task);
    // Accepted tasks that have not finished.
    std::size_t Pending() const;
    // Waits until every accepted task has finished; the pool goes on taking work.
    // Not from one of the pool's own tasks (std::logic_error), which would wait for itself.
    void WaitAll();
    // Stops taking work, waits for every accepted task and ends the threads; later calls
    // return at once. Not from one of the pool's own tasks (std::logic_error).
    void Shutdown();

private:
    void Work();
    void JoinRetired(std::unique_lock<std::mutex>& lock);
    void RefuseOwnThread(const char* what) const;

    const std::chrono::milliseconds idleLimit_;
    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable allDone_;
    std::deque<std::function<void()>> queue_;
    std::list<std::thread> threads_;
    std::vector<std::thread::id> retired_;
    std::size_t idle_ = 0;
    std::size_t pending_ = 0;
    bool stopping_ = false;
};

}  // namespace platform
