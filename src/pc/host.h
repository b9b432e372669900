// The Host: everything the emulated PC needs from the world outside it.
//
// The PC calls the host for keys, for showing its screen, for sound, for
// sleeping and for the time. The real program's host is a terminal; the
// tests' host is a script. A host may end the program from any of these calls
// by throwing ProgramEnd (for example on a signal). The one other exception
// is a fault of the program itself: a host that cannot serve a call at all
// throws std::logic_error (the script mode's host has no keys, so a wait for
// one is a fault), which the entry function reports as an internal failure.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/cell_layout.h"

namespace dbdel {

// The text page on show: rows x cols cells laid out as video memory holds
// them (cell_layout.h), plus the hardware cursor.
struct DisplayedPage {
  int rows = 25;
  int cols = 80;
  std::vector<std::uint8_t> cells;  // rows * cols * 2 bytes: character, attribute
  int cursor_row = 0;               // 0-based
  int cursor_col = 0;               // 0-based
  bool cursor_visible = true;

  std::uint8_t Char(int row, int col) const { return cells[Offset(row, col)]; }
  std::uint8_t Attr(int row, int col) const { return cells[Offset(row, col) + 1]; }
  bool operator==(const DisplayedPage&) const = default;

 private:
  std::size_t Offset(int row, int col) const { return static_cast<std::size_t>(CellOffset(row, col, cols)); }
};

// Local date and time, as the DOS clock services give them.
struct LocalTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int day_of_week = 2;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// KeyWaiting's wait without a limit.
inline constexpr int kWaitUntilKey = -1;

class Host {
 public:
  virtual ~Host() = default;
  // Blocks until a key comes; returns the BIOS word: scan code << 8 | character code.
  virtual std::uint16_t WaitKey() = 0;
  // True if a key is waiting, waiting at most wait_ms for one (0: answer at
  // once; kWaitUntilKey: until one comes).
  virtual bool KeyWaiting(int wait_ms) = 0;
  // Shows the page on show; called before every wait for a key, every delay, and at the end.
  virtual void Present(const DisplayedPage& page) = 0;
  // Starts a speaker tone of hz; 0 silences it.
  virtual void Tone(int hz) = 0;
  // Waits ms milliseconds.
  virtual void Sleep(int ms) = 0;
  // Returns the local date and time.
  virtual LocalTime Now() = 0;
  // The ending signal the world outside has sent (SIGINT, SIGTERM, SIGHUP),
  // or 0: for work that runs long without waiting for a key, which polls it.
  virtual int EndSignal() const { return 0; }
};

}  // namespace dbdel
