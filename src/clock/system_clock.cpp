// The system's clocks; see system_clock.h.
#include "clock/system_clock.h"

#include <chrono>
#include <ctime>

namespace dbdel {

namespace {

LocalTime FromTm(const std::tm& local) {
  LocalTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.day_of_week = local.tm_wday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  return time;
}

}  // namespace

LocalTime UtcCalendarTime(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds moment{seconds(unix_seconds)};
  const sys_days day = floor<days>(moment);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(moment - day);
  LocalTime local;
  local.year = static_cast<int>(date.year());
  local.month = static_cast<int>(static_cast<unsigned>(date.month()));
  local.day = static_cast<int>(static_cast<unsigned>(date.day()));
  local.day_of_week = static_cast<int>(weekday(day).c_encoding());
  local.hour = static_cast<int>(time.hours().count());
  local.minute = static_cast<int>(time.minutes().count());
  local.second = static_cast<int>(time.seconds().count());
  return local;
}

namespace {

bool SameTime(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.day_of_week == b.day_of_week &&
         a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// The library's local time of a moment, with its offset from UTC.
bool LibraryLocalTime(std::int64_t unix_seconds, LocalTime& time, long& offset) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return false;
  time = FromTm(local);
  offset = local.tm_gmtoff;
  return true;
}

}  // namespace

LocalTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalTime time = FromTm(local);
  time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return time;
}

long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

WallTime SystemWallTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

LocalTime LocalTimes::At(std::int64_t unix_seconds) {
  constexpr std::int64_t kHour = 3600;
  const std::int64_t hour = unix_seconds >= 0 ? unix_seconds / kHour : -((-unix_seconds + kHour - 1) / kHour);
  if (!kept_ || hour != hour_) {
    hour_ = hour;
    kept_ = true;
    LocalTime first;
    LocalTime last;
    long first_offset = 0;
    long last_offset = 0;
    const std::int64_t start = hour * kHour;
    by_moment_ = !LibraryLocalTime(start, first, first_offset) ||
                 !LibraryLocalTime(start + kHour - 1, last, last_offset) || first_offset != last_offset ||
                 !SameTime(first, UtcCalendarTime(start + first_offset)) ||
                 !SameTime(last, UtcCalendarTime(start + kHour - 1 + last_offset));
    offset_ = first_offset;
  }
  if (!by_moment_) return UtcCalendarTime(unix_seconds + offset_);
  LocalTime time;
  long offset = 0;
  return LibraryLocalTime(unix_seconds, time, offset) ? time : UtcCalendarTime(unix_seconds);
}

}  // namespace dbdel
