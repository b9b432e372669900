// The host of the script mode: a PC without a screen or a keyboard.
//
// The script mode uses the PC for its files and its clock only (DBList and
// REDAZAV.ERR, whose time comes from the system clock), and the host's
// sleep and monotonic clock for its waits for a list in use. Nothing is
// shown, no sound is made, and no key is ever read: a wait for a key would
// be a fault of the program, so it ends the run as an internal failure.
#pragma once

#include "pc/host.h"

namespace dbdel {

class ScriptHost final : public Host {
 public:
  std::uint16_t WaitKey() override;
  bool KeyWaiting(int wait_ms) override;
  void Present(const DisplayedPage& page) override;
  void Tone(int hz) override;
  void Sleep(int ms) override;
  LocalTime Now() override;
  // An ending signal (SIGINT, SIGTERM, SIGHUP) waiting while the script mode
  // holds them back; at any other time one ends the process at once.
  int EndSignal() const override;
  // Milliseconds on a clock that only goes forward, from an arbitrary start.
  long MonotonicMs() const;
};

}  // namespace dbdel
