// The exit statuses that every layer may give or test, in one header that
// any of them may include (it includes nothing of the program's). The
// script mode's own statuses for its outcomes come on top of these.
#pragma once

namespace dbdel {

// A fault of the program itself (an exception where none should be), or a
// start that could not even make its standard descriptors safe.
inline constexpr int kExitInternalFailure = 70;

// The exit status of a run that signal number `signal` ended: 128 + the
// number, as a shell reports a process that the signal killed.
constexpr int SignalExitStatus(int signal) { return 128 + signal; }

}  // namespace dbdel
