// The process's signals: what came, for the program to act on at its next
// wait, and the terminal given back on a crash.
//
// Handlers only record what came and wake whoever polls SignalWakeFd(), a
// pipe that turns readable after any handled signal; the program acts on the
// flags. Calls the program is blocked in carry on after a signal (SA_RESTART);
// poll() is never restarted, and the pipe wakes it anyway. The one handler
// that acts is the crash handler: it gives the terminal back, then lets the
// signal's default action end the process.
//
// Two parts, installed separately, in this order:
// - the ending signals SIGINT, SIGTERM and SIGHUP, on their own without a
//   terminal: a run polls EndSignal() between its steps, or SignalWakeFd()
//   where it waits, and ends with 128 + the signal;
// - the terminal's extras: SIGTSTP, SIGWINCH and SIGCONT as flags, and the
//   crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT), whose
//   handler restores the terminal it was given while the terminal is held.
// The state is process-wide, as signal handlers are: one owner at a time.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace dbdel {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP and makes the wake
// pipe; EndSignal() is 0 from here on. False, with the reason in error, when
// the pipe cannot be made; nothing has then been changed.
bool InstallEndSignalHandlers(std::string& error);
// Puts back the handlers found at install and closes the pipe; EndSignal()
// keeps its value.
void RemoveEndSignalHandlers();
// The first ending signal received since install, or 0.
int EndSignal();
// Records an end found otherwise (the terminal hung up) as if sig had come,
// unless an ending signal came first.
void NoteEndSignal(int sig);
// The read end of the wake pipe; -1 when the ending signals are not installed.
int SignalWakeFd();
// Empties the wake pipe; the flags say what came.
void DrainSignalWake();

// The terminal's flag signals.
enum class TerminalSignal { kStop, kResize, kContinue };  // SIGTSTP, SIGWINCH, SIGCONT

// Installs the handlers of the flag signals and the crash signals. While the
// terminal is held, a crash writes the bytes set by SetCrashBelowPage and then
// restore to fd, and sets modes on fd, discarding input not yet read. restore
// is cut to 256 bytes.
void InstallTerminalSignalHandlers(int fd, const termios& modes, std::string_view restore);
// Puts back the handlers found at install.
void RemoveTerminalSignalHandlers();
// True when which came since it was last taken; takes it.
bool TakeTerminalSignal(TerminalSignal which);
// Whether a crash gives the terminal back: while its modes are the program's.
void SetTerminalHeld(bool held);
// The bytes a crash sends first (the cursor to below the page); none when
// longer than 64 bytes. Safe against a crash in the middle of the call.
void SetCrashBelowPage(std::string_view bytes);
// Stops the process as SIGTSTP's default action does; returns once it is
// continued, the flag handler back in place.
void StopProcess();

}  // namespace dbdel
