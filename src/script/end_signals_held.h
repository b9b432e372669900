// The ending signals (end_signals.h) held back while an object of
// EndSignalsHeld lives, so that none comes between writes that belong
// together; they act as soon as it is gone, with their default action.
#pragma once

#include <csignal>

#include "end_signals.h"

namespace dbdel {

class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : kEndSignals) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace dbdel
