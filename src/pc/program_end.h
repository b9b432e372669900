// Ending the program: EndProgram throws ProgramEnd, which the entry function
// catches and turns into its exit status. It is the only exception meant to
// cross module boundaries: anything else that reaches the entry function is
// a fault (host.h), ended with kExitInternalFailure.
#pragma once

#include "exit_status.h"  // the status of a run a signal ended, which ProgramEnd carries

namespace dbdel {

struct ProgramEnd {
  int status = 0;
};

// Ends the program with the given exit status.
[[noreturn]] void EndProgram(int status);

}  // namespace dbdel
