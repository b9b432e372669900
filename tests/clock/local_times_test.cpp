#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "clock/system_clock.h"

namespace dbdel {
namespace {

// TZ set for one test, and put back after it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

std::string Text(const LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d w%d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.day_of_week);
  return text;
}

std::string LibraryText(std::int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  EXPECT_NE(::localtime_r(&t, &local), nullptr);
  LocalTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.day_of_week = local.tm_wday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  return Text(time);
}

struct ZoneCase {
  const char* zone;
  std::int64_t change;  // a moment where the zone's offset changes (or any, for a zone without changes)
};

// Every second of the six hours around each change, newest first as the
// history asks and then oldest first, gives the C library's time: the
// summer time's start and end, a half-hour change at a half hour of UTC, a
// zone of a half-hour offset, and one that counts leap seconds (around the
// leap second at the end of 2016).
TEST(LocalTimesTest, EveryMomentAroundAChangeIsTheLibrarysTime) {
  const ZoneCase cases[] = {
      {"America/New_York", 1772953200},     // 2026-03-08 07:00 UTC: 02:00 EST becomes 03:00 EDT
      {"America/New_York", 1793512800},     // 2026-11-01 06:00 UTC: 02:00 EDT becomes 01:00 EST
      {"Europe/Berlin", 1792890000},        // 2026-10-25 01:00 UTC: 03:00 CEST becomes 02:00 CET
      {"Australia/Lord_Howe", 1791041400},  // 2026-10-03 15:30 UTC: 02:00 +10:30 becomes 02:30 +11
      {"Asia/Kolkata", 1798175520},         // +05:30 all year
      {"right/UTC", 1483228800 + 26},       // 2017-01-01 00:00:00 UTC on the leap-second clock
  };
  for (const ZoneCase& c : cases) {
    if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + c.zone)) {
      GTEST_SKIP() << "no time zone " << c.zone << " in /usr/share/zoneinfo";
    }
    SCOPED_TRACE(c.zone);
    const TimeZone zone(c.zone);
    LocalTimes times;
    int wrong = 0;
    for (std::int64_t t = c.change + 3 * 3600; t >= c.change - 3 * 3600 && wrong < 5; --t) {
      if (Text(times.At(t)) != LibraryText(t)) {
        ADD_FAILURE() << "at " << t << ": " << Text(times.At(t)) << " beside " << LibraryText(t);
        ++wrong;
      }
    }
    for (std::int64_t t = c.change - 3 * 3600; t <= c.change + 3 * 3600 && wrong < 5; t += 7) {
      if (Text(times.At(t)) != LibraryText(t)) {
        ADD_FAILURE() << "at " << t << ": " << Text(times.At(t)) << " beside " << LibraryText(t);
        ++wrong;
      }
    }
  }
}

// Moments far apart, before 1970 included, each as the library gives it.
TEST(LocalTimesTest, MomentsFarApart) {
  const TimeZone zone("America/New_York");
  LocalTimes times;
  for (const std::int64_t t : {std::int64_t{-1}, std::int64_t{-3601}, std::int64_t{0}, std::int64_t{1798175520},
                               std::int64_t{253402300799}, std::int64_t{951782400}}) {
    EXPECT_EQ(Text(times.At(t)), LibraryText(t)) << t;
  }
}

}  // namespace
}  // namespace dbdel
