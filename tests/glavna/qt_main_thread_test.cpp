// The main thread over Qt's event loop.
#include "glavna/qt_main_thread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <memory>

#include "platform/task_pool.h"
#include "support/glavna/qt_aplikacija.h"
#include "support/platform/main_thread_contract.h"

namespace glavna_test {
namespace {

using namespace std::chrono_literals;
using platform::MainThread;
using platform::QtMainThread;
using platform_test::MainThreadContract;
using platform_test::MainThreadKind;

// Makes the Qt main thread for the shared contract suite; QtAplikacija() is called first only for
// the application object that the QtMainThread runs on, and its returned reference is not kept.
std::unique_ptr<MainThread> NapraviQt() {
    QtAplikacija();
    return std::make_unique<QtMainThread>();
}

// Runs each case of the shared MainThreadContract suite against the Qt implementation, with
// NapraviQt as its factory.
INSTANTIATE_TEST_SUITE_P(Qt, MainThreadContract, ::testing::Values(MainThreadKind{"QtMainThread", &NapraviQt}));

TEST(QtMainThreadTest, WorkFromOtherThreadsRunsOnTheQtThread) {
    QApplication& aplikacija = QtAplikacija();
    QtMainThread glavna;
    platform::TaskPool pool;
    std::atomic<bool> sinhronoNaQtNiti{false};
    std::atomic<bool> redNaQtNiti{false};
    std::atomic<bool> tajmerNaQtNiti{false};
    // All three requests come from a pool thread, so each flag turns true only if its work was
    // moved over to the QApplication's thread.
    pool.Run([&] {
        glavna.Synchronize([&] { sinhronoNaQtNiti = QThread::currentThread() == aplikacija.thread(); });
        glavna.Queue([&] { redNaQtNiti = QThread::currentThread() == aplikacija.thread(); });
        glavna.StartTimer(5ms, [&] {
            tajmerNaQtNiti = QThread::currentThread() == aplikacija.thread();
            glavna.Quit();
        });
    });
    // A loop that a fault keeps from ending must not hang the test program.
    glavna.StartTimer(20s, [&] { glavna.Quit(); });
    // Blocks this thread in the event loop until the 5 ms timer's work, or the 20 s guard, calls
    // Quit.
    glavna.Run();
    // The pool is shut down before the flags are read, so the task that made the requests has
    // ended by then.
    pool.Shutdown();
    EXPECT_TRUE(sinhronoNaQtNiti);
    EXPECT_TRUE(redNaQtNiti);
    EXPECT_TRUE(tajmerNaQtNiti);
}

}  // namespace
}  // namespace glavna_test
