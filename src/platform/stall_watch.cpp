/*
 * Remembers the last byte count and when it changed; the limit runs from then.
 */
#include "platform/stall_watch.h"

namespace platform {

bool StallWatch::Stalled(std::int64_t moved, Clock::time_point now) {
    if (moved != moved_) {
        moved_ = moved;
        lastMove_ = now;
        return false;
    }
    return now - lastMove_ >= limit_;
}

}  // namespace platform
