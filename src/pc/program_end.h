// Ending the program: EndProgram throws ProgramEnd, which the entry function
// catches and turns into its exit status. It is the only exception that
// crosses module boundaries.
#pragma once

namespace dbdel {

struct ProgramEnd {
  int status = 0;
};

// Ends the program with the given exit status.
[[noreturn]] void EndProgram(int status);

// The exit status of a run that signal number `signal` ended: 128 + the
// number, as a shell reports a process that the signal killed.
constexpr int SignalExitStatus(int signal) { return 128 + signal; }

}  // namespace dbdel
