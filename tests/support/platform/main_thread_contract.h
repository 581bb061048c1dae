#pragma once
// The cases every main thread must pass, whatever loop it runs on. A test program
// includes this in one file and instantiates the suite with its kind of main thread:
//   INSTANTIATE_TEST_SUITE_P(Headless, MainThreadContract,
//                            ::testing::Values(MainThreadKind{"HeadlessMainThread", &MakeHeadless}));
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/main_thread.h"
#include "platform/task_pool.h"
#include "support/platform/reporter_capture.h"

namespace platform_test {

struct MainThreadKind {
    const char* name;  // names the test cases
    // Makes a main thread on the calling thread, with whatever its loop needs first.
    std::unique_ptr<platform::MainThread> (*make)();
};

inline void PrintTo(const MainThreadKind& kind, std::ostream* out) { *out << kind.name; }

class MainThreadContract : public ::testing::TestWithParam<MainThreadKind> {
protected:
    MainThreadContract() {
        platform::MainThread::Install(&main);
        // A loop that a fault keeps from ending must not hang the test program.
        main.StartTimer(std::chrono::seconds(20), [this] {
            timedOut = true;
            main.Quit();
        });
    }
    ~MainThreadContract() override { pool.Shutdown(); }

    std::unique_ptr<platform::MainThread> made = GetParam().make();
    platform::MainThread& main = *made;
    platform::TaskPool pool;
    std::atomic<bool> timedOut{false};
};

// Which handler of a system-style handler chain caught the error.
inline std::string Caught(const std::function<void()>& fn) {
    try {
        platform::MainThread::Current().Synchronize(fn);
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

TEST_P(MainThreadContract, SynchronizeRunsOnTheMainThreadAndRaisesErrorsWithTheirType) {
    std::atomic<bool> onMain{false};
    std::thread::id ranOn;
    std::vector<std::string> caught;
    pool.Run([&] {
        platform::MainThread::Current().Synchronize([&] {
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

TEST_P(MainThreadContract, OnTheMainThreadSynchronizeRunsAtOnce) {
    bool ran = false;
    main.Synchronize([&] { ran = true; });  // no loop is running: it must not wait for one
    EXPECT_TRUE(ran);
    EXPECT_THROW(main.Synchronize([] { throw platform::ConvertError("x"); }), platform::ConvertError);
}

TEST_P(MainThreadContract, AfterShutdownBeganRequestsFailFast) {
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

// A dropped call's captures go after the shutdown's bookkeeping, so one that talks to
// the main thread as it goes (a queued call's owner, say) is refused instead of hanging.
TEST_P(MainThreadContract, CallsDroppedAtShutdownMayTalkToTheMainThreadAsTheyGo) {
    struct AsksOnItsWay {
        platform::MainThread* main;
        bool* accepted;
        ~AsksOnItsWay() { *accepted = main->Queue([] {}); }
    };
    bool accepted = true;
    auto capture = std::make_shared<AsksOnItsWay>(&main, &accepted);
    main.Queue([capture] {});
    capture.reset();
    main.Quit();
    EXPECT_FALSE(accepted);
}

TEST_P(MainThreadContract, AQuitFromAnotherThreadBeforeTheLoopStartsEndsItAtOnce) {
    std::thread([&] { main.Quit(); }).join();
    main.Run();
    EXPECT_FALSE(timedOut);
}

TEST_P(MainThreadContract, AWaitingRequestFailsWhenShutdownBegins) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        main.Quit();
    });
    main.Run();
    pool.WaitAll();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(failed);
}

TEST_P(MainThreadContract, QueuedCallsRunInOrderAndErrorsAreReported) {
    const ReporterCapture reports;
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

TEST_P(MainThreadContract, TimersFireOnTheMainThreadUntilStopped) {
    using std::chrono::milliseconds;
    const ReporterCapture reports;
    int ticks = 0;
    int failures = 0;
    std::atomic<bool> otherThreadsTimerOnMain{false};
    std::atomic<bool> otherThreadsTimerFired{false};
    std::atomic<platform::MainThread::TimerId> fromOtherThread{0};
    platform::MainThread::TimerId ticking = 0;
    platform::MainThread::TimerId failing = 0;
    ticking = main.StartTimer(milliseconds(5), [&] {
        EXPECT_TRUE(main.IsMainThread());
        if (++ticks < 3) return;
        main.StopTimer(ticking);
        // Time for a stopped timer to misfire, and for the other thread's timer to fire.
        main.StartTimer(milliseconds(60), [&] {
            if (otherThreadsTimerFired) main.Quit();
        });
    });
    failing = main.StartTimer(milliseconds(5), [&] {
        if (++failures == 2) main.StopTimer(failing);
        throw std::runtime_error("timer failure");
    });
    pool.Run([&] {
        fromOtherThread = main.StartTimer(milliseconds(5), [&] {
            otherThreadsTimerOnMain = main.IsMainThread();
            otherThreadsTimerFired = true;
            main.StopTimer(fromOtherThread);
        });
    });
    main.Run();
    pool.WaitAll();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(otherThreadsTimerOnMain);
    EXPECT_EQ(reports.Sorted(), (std::vector<std::string>{"timer: timer failure", "timer: timer failure"}));
}

TEST_P(MainThreadContract, RunBelongsToTheMainThread) {
    std::thread other([&] { EXPECT_THROW(main.Run(), std::logic_error); });
    other.join();
}

TEST_P(MainThreadContract, InstalledUntilDestroyed) {
    {
        const auto other = GetParam().make();
        platform::MainThread::Install(other.get());
        EXPECT_EQ(&platform::MainThread::Current(), other.get());
    }
    EXPECT_THROW(platform::MainThread::Current(), std::logic_error);
}

}  // namespace platform_test
