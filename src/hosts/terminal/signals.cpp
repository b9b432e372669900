// The process's signals; see signals.h.
//
// Everything a handler touches is a file-level object of a type a handler may
// read and write (sig_atomic_t flags, file descriptors, fixed byte arrays set
// before the handler can run).
#include "hosts/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "end_signals.h"

namespace dbdel {

namespace {

volatile std::sig_atomic_t g_end_signal = 0;
int g_wake_read = -1;
int g_wake_write = -1;

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_resize = 0;
volatile std::sig_atomic_t g_continue = 0;

// What the crash path sends and sets to give the terminal back.
volatile std::sig_atomic_t g_held = 0;
int g_restore_fd = -1;
termios g_restore_modes{};
char g_restore_bytes[256];
std::size_t g_restore_length = 0;
// Where the cursor goes first (below the page), kept twice so that the crash
// path always reads a whole one while the other is rewritten.
struct BelowPageBytes {
  char bytes[64];
  std::size_t length;
};
BelowPageBytes g_below_page[2];
volatile std::sig_atomic_t g_below_page_current = 0;

constexpr int kFlagSignals[] = {SIGTSTP, SIGWINCH, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_previous_end[std::size(kEndSignals)];
struct sigaction g_previous_terminal[std::size(kFlagSignals) + std::size(kCrashSignals)];

void Wake() {
  if (g_wake_write < 0) return;
  const char byte = 0;
  const ssize_t written = write(g_wake_write, &byte, 1);
  (void)written;
}

extern "C" void OnEndSignal(int sig) {
  const int saved = errno;
  if (g_end_signal == 0) g_end_signal = sig;
  Wake();
  errno = saved;
}

extern "C" void OnFlagSignal(int sig) {
  const int saved = errno;
  if (sig == SIGTSTP) g_stop = 1;
  if (sig == SIGWINCH) g_resize = 1;
  if (sig == SIGCONT) g_continue = 1;
  Wake();
  errno = saved;
}

extern "C" void OnCrashSignal(int sig) {
  if (g_held) {
    const BelowPageBytes& below = g_below_page[g_below_page_current];
    // Nothing is left to do about a write that fails while the process dies.
    (void)!write(g_restore_fd, below.bytes, below.length);
    (void)!write(g_restore_fd, g_restore_bytes, g_restore_length);
    tcsetattr(g_restore_fd, TCSAFLUSH, &g_restore_modes);  // keys not read go with the program
  }
  raise(sig);  // the default action, put back on entry (SA_RESETHAND)
}

// Sets handler for sig, keeping the action it replaces in previous.
void Handle(int sig, void (*handler)(int), int flags, struct sigaction& previous) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(sig, &action, &previous);
}

}  // namespace

bool InstallEndSignalHandlers(std::string& error) {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  g_wake_read = wake[0];
  g_wake_write = wake[1];
  g_end_signal = 0;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    Handle(kEndSignals[i], OnEndSignal, SA_RESTART, g_previous_end[i]);
  }
  return true;
}

void RemoveEndSignalHandlers() {
  if (g_wake_read < 0) return;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &g_previous_end[i], nullptr);
  const int read_end = g_wake_read;
  const int write_end = g_wake_write;
  g_wake_read = -1;
  g_wake_write = -1;
  close(read_end);
  close(write_end);
}

int EndSignal() { return g_end_signal; }

void NoteEndSignal(int sig) {
  if (g_end_signal == 0) g_end_signal = sig;
}

int SignalWakeFd() { return g_wake_read; }

void DrainSignalWake() {
  char buffer[64];
  while (g_wake_read >= 0 && read(g_wake_read, buffer, sizeof buffer) > 0) {
  }
}

void InstallTerminalSignalHandlers(int fd, const termios& modes, std::string_view restore) {
  g_stop = 0;
  g_resize = 0;
  g_continue = 0;
  g_held = 0;
  g_restore_length = std::min(restore.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, restore.data(), g_restore_length);
  g_restore_fd = fd;
  g_restore_modes = modes;
  std::size_t i = 0;
  for (const int sig : kFlagSignals) Handle(sig, OnFlagSignal, SA_RESTART, g_previous_terminal[i++]);
  for (const int sig : kCrashSignals) Handle(sig, OnCrashSignal, SA_RESETHAND, g_previous_terminal[i++]);
}

void RemoveTerminalSignalHandlers() {
  std::size_t i = 0;
  for (const int sig : kFlagSignals) sigaction(sig, &g_previous_terminal[i++], nullptr);
  for (const int sig : kCrashSignals) sigaction(sig, &g_previous_terminal[i++], nullptr);
  g_held = 0;
  g_restore_fd = -1;
}

bool TakeTerminalSignal(TerminalSignal which) {
  volatile std::sig_atomic_t& flag = which == TerminalSignal::kStop     ? g_stop
                                     : which == TerminalSignal::kResize ? g_resize
                                                                        : g_continue;
  if (flag == 0) return false;
  flag = 0;
  return true;
}

void SetTerminalHeld(bool held) { g_held = held ? 1 : 0; }

void SetCrashBelowPage(std::string_view bytes) {
  const int next = 1 - g_below_page_current;
  BelowPageBytes& below = g_below_page[next];
  below.length = bytes.size() <= sizeof below.bytes ? bytes.size() : 0;
  std::memcpy(below.bytes, bytes.data(), below.length);
  g_below_page_current = next;
}

void StopProcess() {
  struct sigaction ours {};
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace dbdel
