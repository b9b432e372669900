// The terminal host: the emulated PC's screen, keyboard, speaker and clock on
// a real terminal.
//
// It takes the terminal when started (raw input, signals caught) and gives it
// back, exactly as it was, when stopped or destroyed, whatever way the
// program ends; keys typed ahead that the program has not read are discarded
// then, so that no tail of a key reaches the shell. On request the run uses
// the terminal's alternate screen, so that the screen from before it comes
// back at the end. The PC's page is shown from the terminal's top-left cell; on
// a terminal one row short, all its rows but a blank first or last one (see
// page_fit.h). A page that does not fit shows a notice instead, which names
// the size needed and Ctrl+C; keys typed meanwhile are dropped.
// Keys are decoded as they come; waiting sleeps on poll() of the terminal.
// SIGINT, SIGTERM and SIGHUP end the program at its next wait (ProgramEnd
// with 128 + the signal), SIGTSTP suspends it, SIGWINCH redraws.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_output.h"
#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminal_type.h"
#include "pc/host.h"
#include "text/cp437_glyphs.h"

namespace dbdel {

// The choices that shape how the host uses the terminal, read once at start.
struct TerminalOptions {
  int esc_delay_ms = kDefaultEscDelayMs;      // how long a lone Esc waits (ESCDELAY)
  bool alternate_screen = false;              // the run on the alternate screen, where there is one
  const GlyphTable* glyphs = &Cp437Glyphs();  // the code page the page's bytes are shown and typed in
};

class TerminalHost final : public Host {
 public:
  TerminalHost(int in_fd, int out_fd);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes the terminal, of type term, showing text as UTF-8 or not. False,
  // with the reason in error, when there is no usable terminal; nothing has
  // then been changed.
  bool Start(const char* term, bool utf8, std::string& error, const TerminalOptions& options = {});
  // Gives the terminal back; the screen stays as it is, the cursor where it
  // is, unless an ending signal came: then the cursor goes to the start of
  // the line under the page, as it does after a crash. On the alternate
  // screen, the terminal shows its screen from before the start instead.
  void Stop();
  // Whether the run is on the terminal's alternate screen: asked for, and the
  // terminal has one.
  bool OnAlternateScreen() const { return alternate_; }

  std::uint16_t WaitKey() override;
  bool KeyWaiting(int wait_ms) override;
  void Present(const DisplayedPage& page) override;
  void Tone(int hz) override;
  void Sleep(int ms) override;
  LocalTime Now() override;

  // The ending signal received (SIGINT, SIGTERM, SIGHUP), or 0.
  int EndSignal() const override;
  // Bytes sent to the terminal so far.
  std::size_t BytesSent() const { return bytes_sent_; }

 private:
  void Send(const std::string& bytes);
  void TakeTerminal();
  void GiveBackTerminal();
  // The bytes that leave the terminal as it was: plain attributes, the
  // cursor shown, the screen from before the start where that was kept.
  std::string GiveBackSequence() const;
  void HandleEvents(bool may_end);
  void Suspend();
  void ReadSize();
  // Decides how page_ fits the terminal as it is now.
  void Fit();
  // Appends the bytes that show page_, or the notice when it does not fit.
  void Show(std::string& out);
  // The bytes that put the cursor at the start of the line under the page
  // (scrolling when the page fills the terminal); none before a page is shown.
  std::string BelowPage() const;
  // Keeps BelowPage() where the crash signal handler can send it.
  void KeepBelowPageForCrash() const;
  void Redraw();
  void ReadInput();
  // Waits until input comes, a signal comes or deadline_ms (-1: none) passes.
  void WaitForEvent(long deadline_ms, bool watch_input);

  int in_fd_;
  int out_fd_;
  bool started_ = false;
  bool alternate_ = false;
  termios original_{};
  TerminalCaps caps_;
  ShownScreen shown_;
  std::optional<DisplayedPage> page_;
  bool too_small_ = false;           // the page does not fit: the notice is for it
  std::vector<std::string> notice_;  // the notice on the screen; empty: none
  int first_row_ = 0;                // the page row on the terminal's top row
  int rows_used_ = 0;                // terminal rows that show the page or the notice
  KeyDecoder decoder_;
  std::deque<std::uint16_t> keys_;
  long last_tone_ms_ = -1'000'000;
  std::size_t bytes_sent_ = 0;
};

}  // namespace dbdel
