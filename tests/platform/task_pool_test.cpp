/*
 * Checks how TaskPool behaves. It grows so that tasks which block each other can all run at once,
 * and it reuses an idle thread. It keeps working after idle threads end at the limit given to its
 * constructor. Errors that escape a task go to the reporter, and Shutdown drains running work and
 * then refuses new tasks. Calls to WaitAll or Shutdown from inside one of the pool's own tasks are
 * refused.
 */
#include "platform/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/exception.h"
#include "support/platform/reporter_capture.h"

using namespace std::chrono_literals;
using platform::TaskPool;

namespace {

TEST(TaskPool, TasksThatBlockDoNotHoldUpOthers) {
    constexpr int kTasks = 6;
    TaskPool pool;
    std::mutex mutex;
    std::condition_variable allStarted;
    int started = 0;
    std::atomic<int> sawAll{0};
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(pool.Run([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            allStarted.notify_all();
            // Each task blocks until every other has started: only a growing pool gets there.
            if (allStarted.wait_for(lock, 10s, [&] { return started == kTasks; })) ++sawAll;
        }));
    }
    // WaitAll returns only once every task has ended, so Pending must be back to zero here.
    pool.WaitAll();
    EXPECT_EQ(sawAll, kTasks);
    EXPECT_EQ(pool.Pending(), 0u);
}

TEST(TaskPool, IdleThreadIsReused) {
    TaskPool pool;
    std::thread::id first, second;
    pool.Run([&] { first = std::this_thread::get_id(); });
    pool.WaitAll();
    pool.Run([&] { second = std::this_thread::get_id(); });
    pool.WaitAll();
    // The second task can land on the first one's thread because that thread sits idle after the
    // first WaitAll.
    EXPECT_EQ(first, second);
}

TEST(TaskPool, KeepsWorkingAfterIdleThreadsEnd) {
    // A 5 ms idle limit with 30 ms sleeps between rounds makes every round after the first start
    // on a pool whose idle threads have ended.
    TaskPool pool(5ms);
    std::atomic<int> runs{0};
    for (int round = 0; round < 3; ++round) {
        pool.Run([&] { ++runs; });
        pool.Run([&] { ++runs; });
        pool.WaitAll();
        std::this_thread::sleep_for(30ms);  // longer than the idle limit
    }
    EXPECT_EQ(runs, 6);
}

TEST(TaskPool, EscapingErrorsGoToTheReporter) {
    const platform_test::ReporterCapture reports;
    TaskPool pool;
    // The three kinds of throw are reported differently. A DatabaseError or a std::runtime_error
    // gives its message, and any other thrown value gives "unknown error". Each report is prefixed
    // with "task: ".
    pool.Run([] { throw platform::DatabaseError("baza nije dostupna", -902); });
    pool.Run([] { throw std::runtime_error("boom"); });
    pool.Run([] { throw 42; });
    pool.WaitAll();
    std::atomic<bool> ranAfter{false};
    // A task run after the failing ones proves that escaping errors did not stop the pool.
    pool.Run([&] { ranAfter = true; });
    pool.WaitAll();
    EXPECT_TRUE(ranAfter);
    // The reports are sorted because the three tasks may finish in any order.
    EXPECT_EQ(reports.Sorted(),
              (std::vector<std::string>{"task: baza nije dostupna", "task: boom", "task: unknown error"}));
}

TEST(TaskPool, ShutdownWaitsForRunningTasksAndRefusesNewOnes) {
    TaskPool pool;
    std::atomic<bool> finished{false};
    pool.Run([&] {
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    // Shutdown blocks until the 100 ms task ends; after it, Run returns false, the task never
    // runs, and a second Shutdown is harmless.
    pool.Shutdown();
    EXPECT_TRUE(finished);
    std::atomic<bool> ran{false};
    EXPECT_FALSE(pool.Run([&] { ran = true; }));
    pool.Shutdown();
    EXPECT_FALSE(ran);
}

TEST(TaskPool, WaitingFromItsOwnTaskIsRefused) {
    TaskPool pool;
    std::atomic<int> refused{0};
    pool.Run([&] {
        try {
            // From one of the pool's own threads, both calls throw std::logic_error instead of
            // waiting on the task that made them.
            pool.WaitAll();
        } catch (const std::logic_error&) {
            ++refused;
        }
        try {
            pool.Shutdown();
        } catch (const std::logic_error&) {
            ++refused;
        }
    });
    pool.WaitAll();
    EXPECT_EQ(refused, 2);
}

}  // namespace
