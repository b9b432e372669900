// The terminal host; see terminal_host.h.
//
// The waits poll the terminal and the signals' wake pipe, and act on the
// signals' flags (signals.h) when woken.
#include "hosts/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "clock/system_clock.h"
#include "hosts/descriptors/whole_write.h"
#include "hosts/terminal/page_fit.h"
#include "hosts/terminal/signals.h"
#include "pc/program_end.h"

namespace dbdel {

namespace {

// How long tones may follow one another and still be one sound.
constexpr long kOneSoundMs = 200;

// Sets the terminal's modes once its output has gone (when, TCSADRAIN or
// TCSAFLUSH), again when a signal cuts the wait short: a failure here would
// leave the terminal raw.
void SetModes(int fd, int when, const termios& modes) {
  while (tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
  }
}

#ifdef DBDEL_TEST_HOOKS
// Test builds only: with DBDEL_TEST_HOLD_HAND_BACK set, the process stops
// itself right before the modes are given back, so that an end-to-end test
// can type keys into that moment and then continue it.
void HoldHandBackForTest() {
  if (std::getenv("DBDEL_TEST_HOLD_HAND_BACK") != nullptr) raise(SIGSTOP);
}
#else
void HoldHandBackForTest() {}
#endif

// The terminal's erase key, which is Backspace; DEL when it has none of the two.
std::uint8_t EraseByte(const termios& modes) {
  const cc_t erase = modes.c_cc[VERASE];
  return erase == 0x08 ? 0x08 : 0x7F;
}

}  // namespace

TerminalHost::TerminalHost(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

TerminalHost::~TerminalHost() { Stop(); }

bool TerminalHost::Start(const char* term, bool utf8, std::string& error, const TerminalOptions& options) {
  if (isatty(in_fd_) == 0 || isatty(out_fd_) == 0) {
    error = "not a terminal";
    return false;
  }
  if (tcgetattr(in_fd_, &original_) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  std::optional<TerminalCaps> caps = LoadTerminalCaps(term, utf8, error);
  if (!caps) return false;
  caps_ = std::move(*caps);
  caps_.glyphs = options.glyphs;
  decoder_ = KeyDecoder{};
  decoder_.table = MakeKeyTable(EraseByte(original_), caps_.keys);
  decoder_.table.glyphs = options.glyphs;
  decoder_.esc_delay_ms = options.esc_delay_ms;
  // Without both strings the terminal has no alternate screen to speak of.
  alternate_ = options.alternate_screen && !caps_.smcup.empty() && !caps_.rmcup.empty();
  if (!InstallEndSignalHandlers(error)) return false;
  InstallTerminalSignalHandlers(out_fd_, original_, GiveBackSequence());
  started_ = true;
  TakeTerminal();
  ForgetScreen(shown_);
  ReadSize();
  if (!caps_.utf8 && !caps_.enacs.empty()) Send(caps_.enacs);
  return true;
}

void TerminalHost::Stop() {
  if (!started_) return;
  started_ = false;
  // Ended by a signal: the shell's prompt comes on a line of its own under
  // the page, not inside it.
  if (dbdel::EndSignal() != 0) Send(BelowPage());
  GiveBackTerminal();
  RemoveTerminalSignalHandlers();
  RemoveEndSignalHandlers();
}

void TerminalHost::TakeTerminal() {
  termios raw = original_;
  // Keys one by one, unechoed, unmapped (Enter stays CR); output exactly as
  // sent. Ctrl+C and Ctrl+Z still make their signals.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SetModes(in_fd_, TCSADRAIN, raw);
  SetTerminalHeld(true);
  if (alternate_) Send(caps_.smcup);
}

std::string TerminalHost::GiveBackSequence() const {
  return RestoreSequence(caps_) + (alternate_ ? caps_.rmcup : std::string{});
}

void TerminalHost::GiveBackTerminal() {
  SetTerminalHeld(false);
  Send(GiveBackSequence());
  HoldHandBackForTest();
  // Bytes that came after the last read are the rest of keys typed while the
  // program ended: discarded, they never reach the shell.
  SetModes(in_fd_, TCSAFLUSH, original_);
}

void TerminalHost::Send(const std::string& bytes) {
  // A terminal that is gone takes nothing more; the screen model counts
  // only what it took.
  if (WriteWholeTo(out_fd_, bytes) == 0) bytes_sent_ += bytes.size();
}

std::string TerminalHost::BelowPage() const {
  // Nothing of ours on the screen, or nothing of ours that will stay on it.
  if (rows_used_ == 0 || alternate_) return {};
  if (rows_used_ < shown_.term_rows) return caps_.sgr0 + Param(caps_.cup, rows_used_, 0);
  return caps_.sgr0 + Param(caps_.cup, shown_.term_rows - 1, 0) + "\n";
}

void TerminalHost::KeepBelowPageForCrash() const { SetCrashBelowPage(BelowPage()); }

void TerminalHost::ReadSize() {
  winsize size{};
  int rows = 0;
  int cols = 0;
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  if (rows <= 0 || cols <= 0) {
    rows = caps_.rows;
    cols = caps_.cols;
  }
  shown_.term_rows = rows;
  shown_.term_cols = cols;
  KeepBelowPageForCrash();
}

void TerminalHost::Fit() {
  const bool was_small = too_small_;
  const std::optional<int> first = page_ ? FirstRowShown(*page_, shown_.term_rows, shown_.term_cols) : 0;
  too_small_ = !first;
  first_row_ = first.value_or(0);
  if (too_small_ && !was_small) {
    // Keys typed while the screen cannot be seen are not acted on.
    keys_.clear();
    decoder_.pending.clear();
  }
}

void TerminalHost::Show(std::string& out) {
  const int rows_before = rows_used_;
  if (too_small_) {
    std::vector<std::string> lines = SmallTerminalNotice(*page_, shown_.term_cols, shown_.term_rows);
    if (lines == notice_) return;
    notice_ = std::move(lines);
    ForgetScreen(shown_);
    rows_used_ = std::min(static_cast<int>(notice_.size()), shown_.term_rows);
    out += caps_.sgr0 + caps_.clear;
    for (int i = 0; i < rows_used_; ++i) out += Param(caps_.cup, i, 0) + notice_[static_cast<std::size_t>(i)];
    out += caps_.cnorm;
  } else if (page_) {
    if (!notice_.empty()) ForgetScreen(shown_);
    notice_.clear();
    rows_used_ = std::min(page_->rows - first_row_, shown_.term_rows);
    if (rows_used_ == page_->rows) {
      DrawPage(caps_, shown_, *page_, out);
    } else {
      DrawPage(caps_, shown_, PageRows(*page_, first_row_, rows_used_), out);
    }
  }
  if (rows_used_ != rows_before) KeepBelowPageForCrash();
}

void TerminalHost::Redraw() {
  ForgetScreen(shown_);
  notice_.clear();
  // The line-drawing set is chosen again: a program run meanwhile may have changed it.
  std::string out = caps_.utf8 ? std::string{} : caps_.enacs;
  Fit();
  Show(out);
  Send(out);
}

void TerminalHost::Suspend() {
  // Leave the cursor below the page, where the shell will say it stopped.
  Send(caps_.sgr0 + Param(caps_.cup, std::min(rows_used_, shown_.term_rows - 1), 0));
  GiveBackTerminal();
  StopProcess();
  // Continued: the redraw below is the one SIGCONT asks for.
  TakeTerminalSignal(TerminalSignal::kContinue);
  TakeTerminal();
  ReadSize();
  Redraw();
}

void TerminalHost::HandleEvents(bool may_end) {
  if (TakeTerminalSignal(TerminalSignal::kContinue)) {
    TakeTerminal();
    ReadSize();
    Redraw();
  }
  if (TakeTerminalSignal(TerminalSignal::kResize)) {
    ReadSize();
    Redraw();
  }
  if (TakeTerminalSignal(TerminalSignal::kStop)) Suspend();
  if (may_end && dbdel::EndSignal() != 0) throw ProgramEnd{SignalExitStatus(dbdel::EndSignal())};
}

void TerminalHost::ReadInput() {
  char buffer[1024];
  const ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    if (!too_small_) {
      FeedKeyBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), MonotonicMilliseconds());
    }
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input or an error: the terminal has hung up.
  NoteEndSignal(SIGHUP);
}

void TerminalHost::WaitForEvent(long deadline_ms, bool watch_input) {
  pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {in_fd_, POLLIN, 0}};
  int timeout = -1;
  if (deadline_ms >= 0) timeout = static_cast<int>(std::max(0L, deadline_ms - MonotonicMilliseconds()));
  const int ready = poll(fds, watch_input ? 2 : 1, timeout);
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) DrainSignalWake();  // the flags say what came
  if (!watch_input) return;
  if (fds[1].revents & POLLIN) {
    ReadInput();
  } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    NoteEndSignal(SIGHUP);
  }
}

std::uint16_t TerminalHost::WaitKey() {
  while (!KeyWaiting(-1)) {
  }
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalHost::KeyWaiting(int wait_ms) {
  HandleEvents(true);
  const long deadline = wait_ms < 0 ? -1 : MonotonicMilliseconds() + wait_ms;
  bool first = true;
  for (;;) {
    const long now = MonotonicMilliseconds();
    while (std::optional<std::uint16_t> key = NextKey(decoder_, now)) keys_.push_back(*key);
    if (!keys_.empty()) return true;
    if (!first && deadline >= 0 && now >= deadline) return false;
    long until = deadline;
    const long key_deadline = KeyDeadline(decoder_);
    if (key_deadline >= 0 && (until < 0 || key_deadline < until)) until = key_deadline;
    WaitForEvent(until, true);
    HandleEvents(true);
    first = false;
  }
}

void TerminalHost::Present(const DisplayedPage& page) {
  HandleEvents(false);
  page_ = page;
  Fit();
  std::string out;
  Show(out);
  Send(out);
}

void TerminalHost::Tone(int hz) {
  const long now = MonotonicMilliseconds();
  // One ring per sound: tones that follow closely (the alarm's eight) are one sound.
  if (hz > 0 && now - last_tone_ms_ > kOneSoundMs) Send(caps_.bel.empty() ? std::string("\a") : caps_.bel);
  last_tone_ms_ = now;
}

void TerminalHost::Sleep(int ms) {
  HandleEvents(true);
  const long deadline = MonotonicMilliseconds() + std::max(ms, 0);
  while (MonotonicMilliseconds() < deadline) {
    WaitForEvent(deadline, false);
    HandleEvents(true);
  }
}

LocalTime TerminalHost::Now() { return SystemLocalTime(); }

int TerminalHost::EndSignal() const { return dbdel::EndSignal(); }

}  // namespace dbdel
