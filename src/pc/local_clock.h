// The system's local date and time, for hosts to hand to the PC's clock.
#pragma once

#include "pc/host.h"

namespace dbdel {

// Returns the local date and time now (the time zone of the process).
LocalTime SystemLocalTime();

}  // namespace dbdel
