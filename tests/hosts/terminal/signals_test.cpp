#include "hosts/terminal/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace dbdel {
namespace {

// Polls the wake pipe, as a wait does: a signal that cuts the poll short
// leaves the pipe readable for the next.
bool WakeReadable(int timeout_ms) {
  pollfd fd{SignalWakeFd(), POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&fd, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  return ready == 1 && (fd.revents & POLLIN) != 0;
}

// Without any terminal: the first ending signal is kept, the wake pipe ends a
// wait, and removing the handlers puts back what was there before.
TEST(Signals, EndingSignalsOnTheirOwn) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGTERM, &ignore, &before), 0);

  std::string error;
  ASSERT_TRUE(InstallEndSignalHandlers(error)) << error;
  EXPECT_EQ(EndSignal(), 0);
  EXPECT_FALSE(WakeReadable(0));
  std::thread other([] {
    usleep(50'000);
    kill(getpid(), SIGTERM);
  });
  EXPECT_TRUE(WakeReadable(5000));  // a wait with nothing else to watch ends
  other.join();
  EXPECT_EQ(EndSignal(), SIGTERM);
  raise(SIGINT);
  NoteEndSignal(SIGHUP);
  EXPECT_EQ(EndSignal(), SIGTERM);  // the first one stays
  DrainSignalWake();
  EXPECT_FALSE(WakeReadable(0));

  RemoveEndSignalHandlers();
  EXPECT_EQ(SignalWakeFd(), -1);
  EXPECT_EQ(EndSignal(), SIGTERM);  // still there for the exit status
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGTERM, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN);

  ASSERT_TRUE(InstallEndSignalHandlers(error));
  EXPECT_EQ(EndSignal(), 0);
  NoteEndSignal(SIGHUP);  // the terminal hung up
  EXPECT_EQ(EndSignal(), SIGHUP);
  RemoveEndSignalHandlers();
}

TEST(Signals, TerminalSignalsAreFlagsTakenOnce) {
  std::string error;
  ASSERT_TRUE(InstallEndSignalHandlers(error)) << error;
  termios modes{};
  InstallTerminalSignalHandlers(-1, modes, "");
  for (const auto& [sig, which] :
       {std::pair{SIGWINCH, TerminalSignal::kResize}, std::pair{SIGCONT, TerminalSignal::kContinue},
        std::pair{SIGTSTP, TerminalSignal::kStop}}) {
    EXPECT_FALSE(TakeTerminalSignal(which)) << sig;
    raise(sig);
    EXPECT_TRUE(WakeReadable(0)) << sig;
    DrainSignalWake();
    EXPECT_EQ(EndSignal(), 0) << sig;
    EXPECT_TRUE(TakeTerminalSignal(which)) << sig;
    EXPECT_FALSE(TakeTerminalSignal(which)) << sig;
  }
  RemoveTerminalSignalHandlers();
  RemoveEndSignalHandlers();
}

}  // namespace
}  // namespace dbdel
