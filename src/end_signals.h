// The signals that end a run: an interrupt, a request to terminate and a
// hang-up, in the order they are tested. One list for every layer that
// handles, holds back or looks for them; like exit_status.h it includes
// nothing of the program's.
#pragma once

#include <csignal>

namespace dbdel {

inline constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace dbdel
