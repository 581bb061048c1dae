#pragma once
// Firebird keeps dates as days since 1858-11-17 and times in 1/10000 s of the day;
// the system counts milliseconds from 1899-12-30. These convert between the two
// (sub-millisecond digits are dropped on reading).
#include <cstdint>

#include <ibase.h>

namespace db::fb {

std::int64_t MillisecondsOf(ISC_DATE date, ISC_TIME time);
ISC_DATE DateOf(std::int64_t milliseconds);
ISC_TIME TimeOf(std::int64_t milliseconds);

}  // namespace db::fb
