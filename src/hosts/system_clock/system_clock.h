// The system's clocks, read for the hosts: the local date and time they hand
// to the PC's clock, and a monotonic count for their own waits.
#pragma once

#include "pc/host.h"

namespace dbdel {

// Returns the local date and time now (the time zone of the process).
LocalTime SystemLocalTime();

// Milliseconds on a clock that never steps back, from an unspecified start.
long MonotonicMilliseconds();

}  // namespace dbdel
