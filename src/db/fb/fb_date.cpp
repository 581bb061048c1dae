/*
 * Converts Firebird's day count and tenth-millisecond time to one millisecond count whose day zero
 * is kDayZero, and back.
 */
#include "db/fb/fb_date.h"

namespace db::fb {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kDayZero = 15018;  // 1899-12-30 counted from 1858-11-17

// Rounds toward minus infinity: -1 ms gives day -1, so TimeOf yields (-1 + 86400000) * 10 and the
// time stays within the day.
std::int64_t FloorDays(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    if (ms % kMsPerDay < 0) --days;
    return days;
}

}  // namespace

std::int64_t MillisecondsOf(ISC_DATE date, ISC_TIME time) {
    return (static_cast<std::int64_t>(date) - kDayZero) * kMsPerDay + static_cast<std::int64_t>(time / 10);
}

ISC_DATE DateOf(std::int64_t milliseconds) { return static_cast<ISC_DATE>(FloorDays(milliseconds) + kDayZero); }

ISC_TIME TimeOf(std::int64_t milliseconds) {
    return static_cast<ISC_TIME>((milliseconds - FloorDays(milliseconds) * kMsPerDay) * 10);
}

}  // namespace db::fb
