#pragma once
// Tells a stalled transfer from a slow one: stalled once no byte has moved, either way,
// for the limit. curl's own low-speed check averages over several seconds instead.
#include <chrono>
#include <cstdint>

namespace platform {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallWatch(std::chrono::milliseconds limit, Clock::time_point start = Clock::now())
        : limit_(limit), lastMove_(start) {}

    // Fed with the bytes moved so far (sent and received together); true once they have
    // not changed for the limit.
    bool Stalled(std::int64_t moved, Clock::time_point now = Clock::now());

    std::chrono::milliseconds Limit() const { return limit_; }

private:
    std::chrono::milliseconds limit_;
    Clock::time_point lastMove_;
    std::int64_t moved_ = 0;
};

}  // namespace platform
