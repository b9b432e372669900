// The script mode's exit statuses, and the wait for a lock that another
// program holds, shared by every run that waits for one. The statuses of
// every mode (kExitInternalFailure, 70, and a signal's 128 + n) are in
// exit_status.h, included here for the runs that give them.
#pragma once

#include "exit_status.h"
#include "hosts/screenless/script_host.h"
#include "pc/file_system.h"

namespace dbdel {

inline constexpr int kScriptDone = 0;
// Nothing removed or restored: no match, nothing in use, nothing to undo,
// or the question answered no.
inline constexpr int kScriptNothingDone = 1;
// A change without --yes when standard input is not a terminal.
inline constexpr int kScriptUsage = 2;
// DBList or the journal could not be read or written, or standard output failed.
inline constexpr int kScriptFileFailure = 3;
// DBList or the journal in use by another program, or changed by one.
inline constexpr int kScriptBusy = 4;

// The wait for a lock: --wait seconds from when it is made, on the host's
// monotonic clock.
class LockWait {
 public:
  LockWait(ScriptHost& host, int wait_seconds)
      : host_(host), deadline_ms_(host.MonotonicMs() + static_cast<long>(wait_seconds) * 1000) {}
  // After a try that found the lock held: false once the wait is over, else
  // true after a pause of kLockRetryMs, for the next try.
  bool PauseBeforeRetry() {
    if (host_.MonotonicMs() >= deadline_ms_) return false;
    host_.Sleep(kLockRetryMs);
    return true;
  }
  ScriptHost& host() const { return host_; }
  long deadline_ms() const { return deadline_ms_; }

 private:
  ScriptHost& host_;
  long deadline_ms_;
};

}  // namespace dbdel
