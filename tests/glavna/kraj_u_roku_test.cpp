// The bound on a request to end that must not wait: armed, it ends the process at its
// deadline whatever the process is doing meanwhile; gone before it, it ends nothing.
// The end is recorded here instead of ending the test.
#include "glavna/kraj_u_roku.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/glavna/glavna_nit.h"
#include "support/shop.h"

namespace glavna_test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class KrajURokuTest : public ::testing::Test {
protected:
    std::function<void()> Zabelezi() {
        return [this] { kraj_ = Clock::now(); };
    }
    bool Zavrseno() const { return kraj_.load() != Clock::time_point(); }

    // Only its log folder is used.
    test_support::Shop prodavnica{{.databases = test_support::ShopDatabases::None, .centralService = false}};
    std::atomic<Clock::time_point> kraj_{};
};

TEST_F(KrajURokuTest, ArmedItEndsAtItsDeadlineAndSaysTheWorkWasLeft) {
    KrajURoku kraj(milliseconds(200), Zabelezi());
    const auto pocetak = Clock::now();
    kraj.Pokreni();
    kraj.Pokreni();  // a later request changes nothing
    ASSERT_TRUE(Sacekaj([&] { return Zavrseno(); }));
    EXPECT_GE(kraj_.load() - pocetak, milliseconds(200));
    EXPECT_EQ(prodavnica.Log().CountEnding("Posao nije zavrsen, izlazim bez cekanja."), 1);
}

TEST_F(KrajURokuTest, OnceTheTasksHaveEndedItEndsWithoutSayingSo) {
    KrajURoku kraj(milliseconds(50), Zabelezi());
    kraj.PosloviZavrseni();
    kraj.Pokreni();
    ASSERT_TRUE(Sacekaj([&] { return Zavrseno(); }));
    EXPECT_FALSE(prodavnica.Log().HasEnding("Posao nije zavrsen, izlazim bez cekanja."));
}

TEST_F(KrajURokuTest, GoneBeforeItsDeadlineOrNeverArmedItEndsNothing) {
    {
        KrajURoku kraj(milliseconds(200), Zabelezi());
        kraj.Pokreni();
    }
    { KrajURoku nikad(milliseconds(1), Zabelezi()); }
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_FALSE(Zavrseno());
    EXPECT_FALSE(prodavnica.Log().HasEnding("Posao nije zavrsen, izlazim bez cekanja."));
}

}  // namespace
}  // namespace glavna_test
