// The system clock in local time; see local_clock.h.
#include "pc/local_clock.h"

#include <ctime>

namespace dbdel {

// Splits one reading of the realtime clock into local calendar fields, so the hundredths and the
// seconds belong to the same instant.
LocalTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.day_of_week = local.tm_wday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  // Truncates, so 999,999,999 ns gives 99, never 100.
  time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return time;
}

}  // namespace dbdel
