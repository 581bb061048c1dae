#include "platform/headless_main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/task_pool.h"
#include "reporter_capture.h"

using namespace std::chrono_literals;
using platform::HeadlessMainThread;
using platform::MainThread;

namespace {

class MainThreadTest : public ::testing::Test {
protected:
    MainThreadTest() {
        MainThread::Install(&main);
        // A loop that a fault keeps from ending must not hang the test program.
        main.StartTimer(20s, [this] {
            timedOut = true;
            main.Quit();
        });
    }
    ~MainThreadTest() override { pool.Shutdown(); }

    HeadlessMainThread main;
    platform::TaskPool pool;
    std::atomic<bool> timedOut{false};
};

// Which handler of a system-style handler chain caught the error.
std::string Caught(const std::function<void()>& fn) {
    try {
        MainThread::Current().Synchronize(fn);
        return "none";
    } catch (const platform::DatabaseError& e) {
        return "DatabaseError " + e.Message() + " " + std::to_string(e.SqlCode());
    } catch (const platform::Exception& e) {
        return "Exception " + e.Message();
    } catch (const std::exception& e) {
        return std::string("std ") + e.what();
    } catch (...) {
        return "other";
    }
}

TEST_F(MainThreadTest, SynchronizeRunsOnTheMainThreadAndRaisesErrorsWithTheirType) {
    std::atomic<bool> onMain{false};
    std::thread::id ranOn;
    std::vector<std::string> caught;
    pool.Run([&] {
        MainThread::Current().Synchronize([&] {
            onMain = main.IsMainThread();
            ranOn = std::this_thread::get_id();
        });
        caught.push_back(Caught([] { throw platform::DatabaseError("lock conflict", -901); }));
        caught.push_back(Caught([] { throw platform::Abort(); }));
        caught.push_back(Caught([] { throw std::runtime_error("Kljuc ne postoji"); }));
        caught.push_back(Caught([] { throw 7; }));
        caught.push_back(Caught([] {}));
        main.Quit();
    });
    main.Run();
    pool.WaitAll();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(caught, (std::vector<std::string>{"DatabaseError lock conflict -901", "Exception Operation aborted",
                                                "std Kljuc ne postoji", "other", "none"}));
}

TEST_F(MainThreadTest, OnTheMainThreadSynchronizeRunsAtOnce) {
    bool ran = false;
    main.Synchronize([&] { ran = true; });  // no loop is running: it must not wait for one
    EXPECT_TRUE(ran);
    EXPECT_THROW(main.Synchronize([] { throw platform::ConvertError("x"); }), platform::ConvertError);
}

TEST_F(MainThreadTest, AfterShutdownBeganRequestsFailFast) {
    main.Quit();
    std::string result;
    std::thread other([&] {
        try {
            main.Synchronize([&] { result = "ran"; });
            result = "returned";
        } catch (const platform::ShutdownError&) {
            result = "shutdown";
        }
    });
    other.join();
    EXPECT_EQ(result, "shutdown");
    EXPECT_FALSE(main.Queue([] {}));
    main.Run();  // returns at once
}

TEST_F(MainThreadTest, AWaitingRequestFailsWhenShutdownBegins) {
    std::atomic<bool> ran{false};
    std::atomic<bool> failed{false};
    main.Queue([&] {
        // The main thread is busy here, so the request below waits until Quit.
        pool.Run([&] {
            try {
                main.Synchronize([&] { ran = true; });
            } catch (const platform::ShutdownError&) {
                failed = true;
            }
        });
        std::this_thread::sleep_for(50ms);
        main.Quit();
    });
    main.Run();
    pool.WaitAll();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(failed);
}

TEST_F(MainThreadTest, QueuedCallsRunInOrderAndErrorsAreReported) {
    const platform_test::ReporterCapture reports;
    std::vector<int> order;
    main.Queue([&] { order.push_back(1); });
    main.Queue([] { throw platform::Exception("queued failure"); });
    main.Queue([&] { order.push_back(2); });
    std::thread([&] { main.Queue([&] { order.push_back(3); }); }).join();
    main.Queue([&] { main.Quit(); });
    main.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reports.Sorted(), std::vector<std::string>{"queued call: queued failure"});
}

TEST_F(MainThreadTest, TimersFireUntilStopped) {
    const platform_test::ReporterCapture reports;
    int ticks = 0;
    int failures = 0;
    MainThread::TimerId ticking = 0;
    MainThread::TimerId failing = 0;
    ticking = main.StartTimer(5ms, [&] {
        EXPECT_TRUE(main.IsMainThread());
        if (++ticks < 3) return;
        main.StopTimer(ticking);
        main.StartTimer(60ms, [&] { main.Quit(); });  // time for a stopped timer to misfire
    });
    failing = main.StartTimer(5ms, [&] {
        if (++failures == 2) main.StopTimer(failing);
        throw std::runtime_error("timer failure");
    });
    main.Run();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(reports.Sorted(), (std::vector<std::string>{"timer: timer failure", "timer: timer failure"}));
}

TEST_F(MainThreadTest, RunBelongsToTheMainThread) {
    std::thread other([&] { EXPECT_THROW(main.Run(), std::logic_error); });
    other.join();
}

TEST(MainThreadAccess, InstalledUntilDestroyed) {
    {
        HeadlessMainThread main;
        MainThread::Install(&main);
        EXPECT_EQ(&MainThread::Current(), &main);
    }
    EXPECT_THROW(MainThread::Current(), std::logic_error);
}

}  // namespace
