// The main thread over Qt's event loop.
#include "glavna/qt_main_thread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/reporter_capture.h"
#include "platform/task_pool.h"
#include "qt_aplikacija.h"

namespace glavna_test {
namespace {

using namespace std::chrono_literals;
using platform::MainThread;
using platform::QtMainThread;

class QtMainThreadTest : public ::testing::Test {
protected:
    QtMainThreadTest() {
        MainThread::Install(&glavna);
        // A loop that a fault keeps from ending must not hang the test program.
        glavna.StartTimer(20s, [this] {
            isteklo = true;
            glavna.Quit();
        });
    }
    ~QtMainThreadTest() override { pool.Shutdown(); }

    QApplication& aplikacija = QtAplikacija();
    QtMainThread glavna;
    platform::TaskPool pool;
    std::atomic<bool> isteklo{false};
};

// Which handler of a system-style handler chain caught the error.
std::string Uhvaceno(const std::function<void()>& fn) {
    try {
        MainThread::Current().Synchronize(fn);
        return "none";
    } catch (const platform::DatabaseError& e) {
        return "DatabaseError " + e.Message();
    } catch (const platform::Exception& e) {
        return "Exception " + e.Message();
    } catch (const std::exception& e) {
        return std::string("std ") + e.what();
    } catch (...) {
        return "other";
    }
}

TEST_F(QtMainThreadTest, SynchronizeFromAPoolTaskRunsOnTheQtThreadAndRaisesErrorsWithTheirType) {
    std::atomic<bool> naQtNiti{false};
    std::atomic<bool> glavnaKazeDa{false};
    std::vector<std::string> uhvaceno;
    pool.Run([&] {
        glavna.Synchronize([&] {
            naQtNiti = QThread::currentThread() == aplikacija.thread();
            glavnaKazeDa = glavna.IsMainThread();
        });
        uhvaceno.push_back(Uhvaceno([] { throw platform::DatabaseError("lock conflict", -901); }));
        uhvaceno.push_back(Uhvaceno([] { throw platform::Abort(); }));
        uhvaceno.push_back(Uhvaceno([] { throw std::runtime_error("Kljuc ne postoji"); }));
        uhvaceno.push_back(Uhvaceno([] { throw 7; }));
        uhvaceno.push_back(Uhvaceno([] {}));
        glavna.Quit();
    });
    glavna.Run();
    pool.WaitAll();
    EXPECT_FALSE(isteklo);
    EXPECT_TRUE(naQtNiti);
    EXPECT_TRUE(glavnaKazeDa);
    EXPECT_EQ(uhvaceno, (std::vector<std::string>{"DatabaseError lock conflict", "Exception Operation aborted",
                                                  "std Kljuc ne postoji", "other", "none"}));
    // On the main thread itself it runs at once, with no loop running.
    bool odmah = false;
    glavna.Synchronize([&] { odmah = true; });
    EXPECT_TRUE(odmah);
    EXPECT_THROW(glavna.Synchronize([] { throw platform::ConvertError("x"); }), platform::ConvertError);
}

TEST_F(QtMainThreadTest, ShutdownCancelsWaitingRequestsAndRefusesNewOnes) {
    std::atomic<bool> izvrseno{false};
    std::atomic<bool> odbijeno{false};
    glavna.Queue([&] {
        // The main thread is busy here, so the request waits until the shutdown.
        pool.Run([&] {
            try {
                glavna.Synchronize([&] { izvrseno = true; });
            } catch (const platform::ShutdownError&) {
                odbijeno = true;
            }
        });
        std::this_thread::sleep_for(50ms);
        glavna.Quit();
    });
    glavna.Run();
    pool.WaitAll();
    EXPECT_FALSE(izvrseno);
    EXPECT_TRUE(odbijeno);

    std::string posle;
    std::thread druga([&] {
        try {
            glavna.Synchronize([&] { posle = "ran"; });
            posle = "returned";
        } catch (const platform::ShutdownError&) {
            posle = "shutdown";
        }
    });
    druga.join();
    EXPECT_EQ(posle, "shutdown");
    EXPECT_FALSE(glavna.Queue([] {}));
    glavna.Run();  // returns at once
    std::thread([&] { EXPECT_THROW(glavna.Run(), std::logic_error); }).join();
}

TEST_F(QtMainThreadTest, AQuitBeforeTheLoopStartsEndsItAtOnce) {
    std::thread([&] { glavna.Quit(); }).join();
    glavna.Run();
    EXPECT_FALSE(isteklo);
}

TEST_F(QtMainThreadTest, QueuedCallsAndTimersRunOnTheQtThreadUntilStopped) {
    const platform_test::ReporterCapture izvestaji;
    std::vector<std::string> redosled;
    std::atomic<bool> tajmerSaDrugeNiti{false};
    std::atomic<MainThread::TimerId> sa{0};
    int otkucaji = 0;
    MainThread::TimerId tajmer = 0;
    glavna.Queue([&] { redosled.push_back("prvi"); });
    glavna.Queue([] { throw platform::Exception("queued failure"); });
    std::thread([&] { glavna.Queue([&] { redosled.push_back("sa druge niti"); }); }).join();
    tajmer = glavna.StartTimer(5ms, [&] {
        EXPECT_TRUE(glavna.IsMainThread());
        if (++otkucaji < 3) return;
        glavna.StopTimer(tajmer);
        // Time for a stopped timer to misfire.
        glavna.StartTimer(60ms, [&] { glavna.Quit(); });
    });
    pool.Run([&] {
        sa = glavna.StartTimer(5ms, [&] {
            tajmerSaDrugeNiti = glavna.IsMainThread();
            glavna.StopTimer(sa);
        });
    });
    glavna.Run();
    pool.WaitAll();
    EXPECT_FALSE(isteklo);
    EXPECT_EQ(redosled, (std::vector<std::string>{"prvi", "sa druge niti"}));
    EXPECT_EQ(otkucaji, 3);
    EXPECT_TRUE(tajmerSaDrugeNiti);
    EXPECT_EQ(izvestaji.Sorted(), std::vector<std::string>{"queued call: queued failure"});
}

}  // namespace
}  // namespace glavna_test
