// The script mode's host; see script_host.h.
#include "hosts/screenless/script_host.h"

#include <ctime>
#include <stdexcept>

#include "pc/local_clock.h"

namespace dbdel {

std::uint16_t ScriptHost::WaitKey() { throw std::logic_error("the script mode waited for a key"); }

bool ScriptHost::KeyWaiting(int /*wait_ms*/) { return false; }

void ScriptHost::Present(const DisplayedPage& /*page*/) {}

void ScriptHost::Tone(int /*hz*/) {}

void ScriptHost::Sleep(int ms) {
  timespec delay{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  while (nanosleep(&delay, &delay) != 0) {
  }
}

LocalTime ScriptHost::Now() { return SystemLocalTime(); }

}  // namespace dbdel
