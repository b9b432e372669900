// The entry function: one whole run of the program on a host and a file system.
#pragma once

#include <optional>
#include <string>

#include "dblist/list_core.h"
#include "dblist/removal_recorder.h"
#include "pc/file_system.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace dbdel {

// Runs the program once, from start-up to its end, on the given host, file
// system and machine, and returns its exit status. A run that ended with
// the fatal report puts its failure's line (FailureText) in fatal_line,
// where given; any other run leaves it empty. A removal is told to the
// recorder (the journal of removals, or NoRemovalRecorder for a run without
// one); what the recorder answers does not change the screens. The entry
// removed, as loaded with its record number, is put in removed, where
// given, once its record is marked deleted (whatever becomes of the close
// after it); a run that removes nothing leaves it empty.
int RunDbdel(Host& host, FileSystem& files, RemovalRecorder& recorder,
             const MachineProfile& profile = VgaColourProfile(), std::string* fatal_line = nullptr,
             std::optional<EntryInUse>* removed = nullptr);

}  // namespace dbdel
