// The DOS clock services (INT 21h 2Ch and 2Ah), from the host's local time.
#pragma once

#include <cstdint>

namespace dbdel {

struct DosTime {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1, day = 1, day_of_week = 0;
};

DosTime DosGetTime();
DosDate DosGetDate();

}  // namespace dbdel
