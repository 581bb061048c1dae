// The stall watch: a transfer is stalled only once no byte moved for the whole limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/stall_watch.h"

namespace {

using std::chrono::milliseconds;

// Each case starts a fresh watch with a 1000 ms limit at one shared start and feeds its readings
// in order. The moved value is a running total, so a reading whose total matches the previous one
// counts as no movement. In "silence after a byte" the last change is at 500 ms, so 1499 ms is not
// yet stalled and 1500 ms is.
TEST(StallWatch, StalledOnlyAfterTheLimitWithoutMovement) {
    struct Reading {
        int atMs;
        std::int64_t moved;
        bool stalled;
    };
    const struct {
        const char* name;
        std::vector<Reading> readings;
    } cases[] = {
        {"silent from the start", {{999, 0, false}, {1000, 0, true}}},
        {"each byte restarts the limit", {{900, 1, false}, {1800, 2, false}, {2700, 3, false}, {3600, 3, false}}},
        {"silence after a byte", {{500, 5, false}, {1499, 5, false}, {1500, 5, true}}},
        {"sent and received count together", {{900, 4, false}, {1800, 4, false}, {1900, 4, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = platform::StallWatch::Clock::now();
        platform::StallWatch watch(milliseconds(1000), start);
        for (const auto& r : c.readings)
            EXPECT_EQ(watch.Stalled(r.moved, start + milliseconds(r.atMs)), r.stalled) << "at " << r.atMs << " ms";
    }
}

}  // namespace
