// The system's clocks, the one place that reads them: the local date and
// time the hosts hand to the PC's clock, a monotonic count for waits, the
// wall clock a journal line is stamped with, and the local calendar time of
// a moment, for the history.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace dbdel {

// Returns the local date and time now (the time zone of the process).
LocalTime SystemLocalTime();

// Milliseconds on a clock that never steps back, from an unspecified start.
long MonotonicMilliseconds();

// The calendar time of seconds since 1970-01-01 read as UTC; hundredths 0.
LocalTime UtcCalendarTime(std::int64_t unix_seconds);

// A moment on the system's wall clock (UTC).
struct WallTime {
  std::int64_t seconds = 0;  // since 1970-01-01
  std::uint32_t nanoseconds = 0;
};
// The wall clock now.
WallTime SystemWallTime();

// The local calendar time of moments, in the process's time zone, as
// localtime_r gives it, for a history of a million lines. Asking the C
// library for every moment costs more than the rest of a line, so the
// offset from UTC is kept for the UTC hour it was found in, where that hour
// starts and ends with the same offset and the C library's time is plain
// UTC arithmetic with it at both ends (not so in a zone that counts leap
// seconds); any other hour asks the library for each moment. A change of
// offset, the change to summer time or back, therefore always falls in an
// hour that is asked moment by moment.
class LocalTimes {
 public:
  // The local date and time of seconds since 1970-01-01 (UTC); hundredths
  // 0. A moment the library cannot convert gives its UTC time.
  LocalTime At(std::int64_t unix_seconds);

 private:
  std::int64_t hour_ = 0;    // the UTC hour kept (seconds / 3600, rounded down)
  std::int64_t offset_ = 0;  // its offset from UTC, in seconds
  bool kept_ = false;        // hour_ has an offset
  bool by_moment_ = false;   // hour_ is asked moment by moment
};

}  // namespace dbdel
