// The entry function: one whole run of the program on a host.
#pragma once

#include "pc/host.h"
#include "pc/machine.h"

namespace dbdel {

// Runs the program once, from start-up to its end, on the given host and
// machine, and returns its exit status.
int RunDbdel(Host& host, const MachineProfile& profile = VgaColourProfile());

}  // namespace dbdel
