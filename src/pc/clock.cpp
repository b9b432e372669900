// The DOS clock services, read from the host's local time.
#include "pc/clock.h"

#include "pc/machine.h"

namespace dbdel {

DosTime DosGetTime() {
  NoteActivity();
  const LocalTime now = CurrentHost().Now();
  return {static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
          static_cast<std::uint8_t>(now.second), static_cast<std::uint8_t>(now.hundredths)};
}

DosDate DosGetDate() {
  NoteActivity();
  const LocalTime now = CurrentHost().Now();
  return {static_cast<std::uint16_t>(now.year), static_cast<std::uint8_t>(now.month),
          static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.day_of_week)};
}

}  // namespace dbdel
