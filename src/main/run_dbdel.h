// The entry function: one whole run of the program on a host and a file system.
#pragma once

#include <string>

#include "dblist/removal_recorder.h"
#include "pc/file_system.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace dbdel {

// Runs the program once, from start-up to its end, on the given host, file
// system and machine, and returns its exit status. A run that ended with
// the fatal report puts its failure's line (FailureText) in fatal_line,
// where given; any other run leaves it empty. A removal is told to the
// recorder, where there is one (the journal of removals); what the recorder
// answers does not change the screens.
int RunDbdel(Host& host, FileSystem& files, const MachineProfile& profile = VgaColourProfile(),
             std::string* fatal_line = nullptr, RemovalRecorder* recorder = nullptr);

}  // namespace dbdel
