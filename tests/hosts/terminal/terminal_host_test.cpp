#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "clock/system_clock.h"
#include "hosts/terminal/virtual_terminal.h"
#include "pc/program_end.h"

namespace dbdel {
namespace {

// A pseudo-terminal of 25 x 80 whose far end the test reads and types into.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Everything the host has sent so far.
  std::string Output() {
    std::string out;
    pollfd fd{master_, POLLIN, 0};
    char buffer[4096];
    while (poll(&fd, 1, 20) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
    raise(SIGWINCH);
  }
  void StartHost(TerminalHost& host) {
    std::string error;
    ASSERT_TRUE(host.Start("xterm-256color", true, error)) << error;
  }
  void ExpectModesAsBefore() {
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_TRUE(std::equal(std::begin(after.c_cc), std::end(after.c_cc), std::begin(before_.c_cc)));
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

// What the host sends last when it gives the terminal back (xterm-256color).
constexpr std::string_view kRestore = "\x1b(B\x1b[m\x1b[?12l\x1b[?25h";

DisplayedPage SamplePage() {
  DisplayedPage page;
  page.cells.assign(25 * 80 * 2, 0);
  for (std::size_t i = 0; i < page.cells.size(); i += 2) {
    page.cells[i] = ' ';
    page.cells[i + 1] = 0x1F;
  }
  const std::string title = "Delete Database Utility";
  for (std::size_t k = 0; k < title.size(); ++k) page.cells[(80 + 28 + k) * 2] = static_cast<std::uint8_t>(title[k]);
  page.cursor_row = 7;
  page.cursor_col = 7;
  return page;
}

TEST_F(PtyTest, NoUsableTerminalChangesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  {
    TerminalHost host(fds[0], fds[1]);
    EXPECT_FALSE(host.Start("xterm-256color", true, error));
    EXPECT_EQ(error, "not a terminal");
  }
  close(fds[0]);
  close(fds[1]);
  {
    TerminalHost host(slave_, slave_);
    EXPECT_FALSE(host.Start("no-such-terminal", true, error));
    EXPECT_EQ(error, "unknown terminal type 'no-such-terminal'");
  }
  ExpectModesAsBefore();
  EXPECT_EQ(Output(), "");
}

TEST_F(PtyTest, TakesTheTerminalAndGivesItBack) {
  {
    TerminalHost host(slave_, slave_);
    StartHost(host);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl+C and Ctrl+Z still signal
    host.Present(SamplePage());
  }
  ExpectModesAsBefore();
  const std::string out = Output();
  // Plain attributes and a visible cursor at the end, no clearing, no
  // alternate screen.
  EXPECT_TRUE(out.ends_with(kRestore)) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
}

// Bytes that reach the terminal after the host's last read (the tail of a key
// typed as the program ends) are discarded when the terminal is given back,
// not left for the shell.
TEST_F(PtyTest, KeysNotReadAreDiscardedAtTheHandBack) {
  TerminalHost host(slave_, slave_);
  StartHost(host);
  Type("\x1b");
  EXPECT_TRUE(host.KeyWaiting(500));
  EXPECT_EQ(host.WaitKey(), 0x011B);
  Type("[Becho typed\r");
  pollfd queued{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&queued, 1, 500), 1);  // waiting in the terminal's queue
  host.Stop();
  ExpectModesAsBefore();
  int left = -1;
  ASSERT_EQ(ioctl(slave_, FIONREAD, &left), 0);
  EXPECT_EQ(left, 0);
}

// With the alternate screen asked for, the run is on it: the screen from
// before comes back at the end, and an ending signal or a crash puts nothing
// under the page, which goes with that screen. A terminal without one
// shows no difference.
TEST_F(PtyTest, TheAlternateScreenWhereTheTerminalHasOne) {
  TerminalOptions alternate;
  alternate.alternate_screen = true;
  std::string error;
  {
    TerminalHost host(slave_, slave_);
    ASSERT_TRUE(host.Start("tmux-256color", true, error, alternate)) << error;
    EXPECT_TRUE(host.OnAlternateScreen());
    host.Present(SamplePage());
    raise(SIGTERM);
    EXPECT_THROW(host.KeyWaiting(0), ProgramEnd);
  }
  ExpectModesAsBefore();
  const std::string out = Output();
  EXPECT_TRUE(out.starts_with("\x1b[?1049h")) << ::testing::PrintToString(out);
  EXPECT_TRUE(out.ends_with("\x1b[?25h\x1b[?1049l")) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find("\x1b[25;1H\n"), std::string::npos);  // nothing under the page

  EXPECT_EXIT(
      {
        TerminalHost host(slave_, slave_);
        if (!host.Start("tmux-256color", true, error, alternate)) std::abort();
        host.Present(SamplePage());
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_TRUE(Output().ends_with("\x1b[?25h\x1b[?1049l"));
  ExpectModesAsBefore();

  {
    TerminalHost host(slave_, slave_);
    ASSERT_TRUE(host.Start("vt100", true, error, alternate)) << error;
    EXPECT_FALSE(host.OnAlternateScreen());
    host.Present(SamplePage());
  }
  EXPECT_EQ(Output().find("\x1b[?1049"), std::string::npos);
}

// On a larger terminal the cells outside the page keep the terminal's colours.
TEST_F(PtyTest, ShowsThePageOnARealDescription) {
  for (const auto& [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
    Resize(rows, cols);
    TerminalHost host(slave_, slave_);
    StartHost(host);
    const DisplayedPage page = SamplePage();
    host.Present(page);
    testing::VirtualTerminal vt(rows, cols);
    vt.Feed(Output());
    EXPECT_EQ(vt.At(1, 28).ch, U'D');
    EXPECT_EQ(vt.At(1, 28).pen, (Pen{15, 4, false, false, false}));
    EXPECT_EQ(vt.At(24, 79).pen.bg, 4);
    EXPECT_EQ(vt.row(), 7);
    EXPECT_EQ(vt.col(), 7);
    for (int r = 0; r < rows; ++r) {
      for (int c = r < 25 ? 80 : 0; c < cols; ++c) ASSERT_EQ(vt.At(r, c).pen, Pen{}) << r << "," << c;
    }
  }
}

TEST_F(PtyTest, KeysComeAsBiosWords) {
  TerminalHost host(slave_, slave_);
  StartHost(host);
  EXPECT_FALSE(host.KeyWaiting(0));
  Type("\x1b[Bq\x7f\x1bOA\xc3\xa9");
  EXPECT_EQ(host.WaitKey(), 0x5000);
  EXPECT_EQ(host.WaitKey(), 0x1071);
  EXPECT_EQ(host.WaitKey(), 0x0E08);
  EXPECT_EQ(host.WaitKey(), 0x4800);
  EXPECT_EQ(host.WaitKey(), 130);
  Type("\x1b");
  EXPECT_TRUE(host.KeyWaiting(500));  // a lone Esc, once its delay has passed
  EXPECT_EQ(host.WaitKey(), 0x011B);
}

TEST_F(PtyTest, EndingSignalsEndTheProgramAtItsNextWait) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    TerminalHost host(slave_, slave_);
    StartHost(host);
    raise(sig);
    EXPECT_EQ(host.EndSignal(), sig);
    try {
      host.KeyWaiting(0);
      ADD_FAILURE() << "no end for signal " << sig;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 128 + sig);
    }
    EXPECT_THROW(host.Sleep(1000), ProgramEnd);
    host.Stop();
    ExpectModesAsBefore();
  }
}

TEST_F(PtyTest, AnEndingSignalLeavesTheCursorUnderThePage) {
  {  // a taller terminal: the line after the page
    Resize(30, 80);
    TerminalHost host(slave_, slave_);
    StartHost(host);
    host.Present(SamplePage());
    raise(SIGINT);
    EXPECT_THROW(host.KeyWaiting(0), ProgramEnd);
    host.Stop();
    testing::VirtualTerminal vt(30, 80);
    vt.Feed(Output());
    EXPECT_EQ(vt.row(), 25);
    EXPECT_EQ(vt.col(), 0);
    EXPECT_EQ(vt.At(1, 28).ch, U'D');
  }
  // The page fills the terminal: its last row, then a line feed. One row
  // short, the page's rows 2-25 fill it too.
  for (const int rows : {25, 24}) {
    Resize(rows, 80);
    TerminalHost host(slave_, slave_);
    StartHost(host);
    host.Present(SamplePage());
    raise(SIGTERM);
    EXPECT_THROW(host.KeyWaiting(0), ProgramEnd);
    host.Stop();
    const std::string out = Output();
    const std::string below = "\x1b(B\x1b[m\x1b[" + std::to_string(rows) + ";1H\n";
    EXPECT_TRUE(out.ends_with(below + std::string(kRestore))) << rows << ": " << ::testing::PrintToString(out);
  }
  ExpectModesAsBefore();
}

TEST_F(PtyTest, ACrashGivesTheTerminalBackWithTheCursorUnderThePage) {
  for (const int sig : {SIGSEGV, SIGABRT}) {
    EXPECT_EXIT(
        {
          TerminalHost host(slave_, slave_);
          StartHost(host);
          host.Present(SamplePage());
          raise(sig);
        },
        ::testing::KilledBySignal(sig), "");
    const std::string out = Output();
    EXPECT_TRUE(out.ends_with("\x1b(B\x1b[m\x1b[25;1H\n" + std::string(kRestore))) << ::testing::PrintToString(out);
    ExpectModesAsBefore();
  }
}

// A call the program is blocked in when one of the host's signals comes
// carries on (no EINTR); the ending signal is still seen at the next wait.
TEST_F(PtyTest, SignalsDoNotCutOtherCallsShort) {
  for (const int sig : {SIGWINCH, SIGINT}) {
    TerminalHost host(slave_, slave_);
    StartHost(host);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pthread_t blocked = pthread_self();
    std::thread other([&] {
      usleep(50'000);
      pthread_kill(blocked, sig);
      usleep(50'000);
      EXPECT_EQ(write(fds[1], "x", 1), 1);
    });
    char byte = 0;
    const ssize_t n = read(fds[0], &byte, 1);
    other.join();
    EXPECT_EQ(n, 1) << "signal " << sig << ": " << std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    if (sig == SIGINT) {
      EXPECT_THROW(host.KeyWaiting(0), ProgramEnd);
    }
    host.Stop();
  }
  ExpectModesAsBefore();
}

// A terminal left non-blocking: output the terminal cannot take at once is
// sent when it can, not dropped while the host thinks it drawn.
TEST_F(PtyTest, ANonBlockingTerminalStillGetsEveryByte) {
  ASSERT_EQ(fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK), 0);
  std::atomic<bool> done = false;
  std::string received;
  std::thread reader([&] {
    usleep(200'000);  // meanwhile the terminal's buffer fills up
    pollfd fd{master_, POLLIN, 0};
    char buffer[4096];
    for (;;) {
      if (poll(&fd, 1, 100) > 0) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      } else if (done) {
        break;
      }
    }
  });
  DisplayedPage page = SamplePage();
  std::size_t sent = 0;
  {
    TerminalHost host(slave_, slave_);
    StartHost(host);
    for (int frame = 0; frame < 100; ++frame) {  // every cell changes every time
      for (std::size_t i = 0; i < page.cells.size(); i += 2) {
        page.cells[i] = static_cast<std::uint8_t>('A' + (i / 2 + static_cast<std::size_t>(frame)) % 26);
      }
      host.Present(page);
    }
    host.Stop();
    sent = host.BytesSent();
  }
  done = true;
  reader.join();
  EXPECT_EQ(received.size(), sent);
  testing::VirtualTerminal vt(25, 80);
  vt.Feed(received);
  int wrong = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (vt.At(r, c).ch != page.cells[static_cast<std::size_t>(r * 80 + c) * 2]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "cells not as the last page";
}

TEST_F(PtyTest, SmallTerminalShowsANoticeAndDropsKeys) {
  TerminalHost host(slave_, slave_);
  StartHost(host);
  host.Present(SamplePage());
  Output();
  Resize(20, 70);
  Type("x");
  EXPECT_FALSE(host.KeyWaiting(100));
  EXPECT_NE(Output().find("Please make the terminal at least 80 x 24 (it is 70 x 20)"), std::string::npos);
  Resize(25, 80);
  EXPECT_FALSE(host.KeyWaiting(0));
  testing::VirtualTerminal vt(25, 80);
  vt.Feed(Output());  // a full redraw
  EXPECT_EQ(vt.At(1, 28).ch, U'D');
  Type("y");
  EXPECT_TRUE(host.KeyWaiting(500));
  EXPECT_EQ(host.WaitKey(), 0x1579);
}

// On 80 x 24 each page loses a blank row: the first while it is blank and
// the cursor is elsewhere, else the last; keys act as on a full page.
TEST_F(PtyTest, ATerminalOneRowShortShowsThePageWithoutABlankRow) {
  Resize(24, 80);
  TerminalHost host(slave_, slave_);
  StartHost(host);
  testing::VirtualTerminal vt(24, 80);
  DisplayedPage page = SamplePage();
  const std::string status = "<Esc> to exit";
  for (std::size_t k = 0; k < status.size(); ++k)
    page.cells[(24 * 80 + 33 + k) * 2] = static_cast<std::uint8_t>(status[k]);
  host.Present(page);
  vt.Feed(Output());
  EXPECT_EQ(vt.At(0, 28).ch, U'D');  // the title on the top row
  EXPECT_EQ(vt.At(23, 33).ch, U'<');
  EXPECT_EQ(vt.At(23, 79).pen.bg, 4);
  EXPECT_EQ(vt.row(), 6);
  EXPECT_EQ(vt.col(), 7);
  Type("\x1b[B");
  EXPECT_TRUE(host.KeyWaiting(500));
  EXPECT_EQ(host.WaitKey(), 0x5000);

  // The final clear: the cursor on row 1, so rows 1-24.
  DisplayedPage cleared = SamplePage();
  for (std::size_t i = 0; i < cleared.cells.size(); i += 2) cleared.cells[i] = ' ';
  cleared.cursor_row = 0;
  cleared.cursor_col = 0;
  host.Present(cleared);
  vt.Feed(Output());
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) ASSERT_EQ(vt.At(r, c).ch, U' ') << r << "," << c;
  }
  EXPECT_EQ(vt.row(), 0);
  EXPECT_EQ(vt.col(), 0);

  // Text on rows 1 and 25: the notice, and keys are dropped.
  page.cells[0] = 'X';
  host.Present(page);
  const std::string notice = Output();
  EXPECT_NE(notice.find("Please make the terminal at least 80 x 25 (it is 80 x 24), or press Ctrl+C to"),
            std::string::npos)
      << ::testing::PrintToString(notice);
  Type("x");
  EXPECT_FALSE(host.KeyWaiting(100));
}

// Ctrl+C at the notice ends the run with 130; the shell's prompt comes under it.
TEST_F(PtyTest, CtrlCEndsTheRunAtTheNotice) {
  Resize(20, 60);
  {
    TerminalHost host(slave_, slave_);
    StartHost(host);
    host.Present(SamplePage());
    EXPECT_FALSE(host.KeyWaiting(0));
    raise(SIGINT);  // what the terminal makes of Ctrl+C
    try {
      host.KeyWaiting(-1);
      ADD_FAILURE() << "no end";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 130);
    }
  }
  testing::VirtualTerminal vt(20, 60);
  vt.Feed(Output());
  const auto text = [&](int row) {
    std::string line;
    for (int c = 0; c < 60; ++c) line += static_cast<char>(vt.At(row, c).ch);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(text(0), "Please make the terminal at least 80 x 24 (it is 60 x 20),");
  EXPECT_EQ(text(1), "or press Ctrl+C to quit.");
  EXPECT_EQ(vt.row(), 2);
  EXPECT_EQ(vt.col(), 0);
  ExpectModesAsBefore();
}

TEST_F(PtyTest, EachSoundRingsTheBellOnce) {
  TerminalHost host(slave_, slave_);
  StartHost(host);
  Output();
  for (int hz = 400; hz < 1200; hz += 100) {  // the alarm: eight short tones
    host.Tone(hz);
    host.Sleep(10);
    host.Tone(0);
  }
  host.Sleep(300);
  host.Tone(220);
  host.Sleep(200);
  host.Tone(0);
  const std::string out = Output();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2);
}

TEST_F(PtyTest, SleepReallyWaits) {
  TerminalHost host(slave_, slave_);
  StartHost(host);
  const long start = MonotonicMilliseconds();
  host.Sleep(50);
  EXPECT_GE(MonotonicMilliseconds() - start, 50);
  const LocalTime now = host.Now();
  EXPECT_GE(now.year, 2024);
}

}  // namespace
}  // namespace dbdel
