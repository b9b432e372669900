// The script mode's host; see script_host.h.
#include "hosts/screenless/script_host.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <stdexcept>

#include "clock/system_clock.h"
#include "end_signals.h"

namespace dbdel {

std::uint16_t ScriptHost::WaitKey() { throw std::logic_error("the script mode waited for a key"); }

bool ScriptHost::KeyWaiting(int /*wait_ms*/) { return false; }

void ScriptHost::Present(const DisplayedPage& /*page*/) {}

void ScriptHost::Tone(int /*hz*/) {}

void ScriptHost::Sleep(int ms) {
  timespec delay{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  // A signal's handler that returns lets the rest of the delay run.
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

LocalTime ScriptHost::Now() { return SystemLocalTime(); }

int ScriptHost::EndSignal() const {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (const int sig : kEndSignals) {
    if (sigismember(&pending, sig) == 1) return sig;
  }
  return 0;
}

long ScriptHost::MonotonicMs() const { return MonotonicMilliseconds(); }

}  // namespace dbdel
