// The text console: output window, text attribute and the BIOS cursor of
// page 0, writing straight into the displayed video memory. Window corners
// are kept 0-based inside; the interface is 1-based, column first.
#include "pc/console.h"

#include "pc/bios.h"
#include "pc/cell_layout.h"
#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/memory.h"

namespace dbdel {
namespace {

detail::ConsoleState& Console() { return detail::Machine().console; }

int ScreenColumns() { return PeekWord(kBiosDataSegment, kBdaColumns); }
int ScreenRows() { return detail::TextRows(); }

// The cursor word of page 0 holds the column in its low byte and the row in its high byte, both
// 0-based on the whole screen rather than relative to the window.
int CursorX() { return PeekByte(kBiosDataSegment, kBdaCursorPos); }
int CursorY() { return PeekByte(kBiosDataSegment, kBdaCursorPos + 1); }
void PlaceCursor(int x, int y) { BiosSetCursorPos(0, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)); }

// The two bytes of the cell at 0-based (x, y) of the displayed page, on rows
// of the BIOS's column count; none past the video segment's end.
std::span<std::uint8_t> Cell(int x, int y) { return VideoCells(DisplayedSegment(), ScreenColumns(), y, x, 1).bytes; }

void PutCell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  const std::span<std::uint8_t> cell = Cell(x, y);
  // A position past the end of video memory has no bytes, so the write is dropped.
  if (cell.empty()) return;
  cell[0] = ch;
  cell[1] = attr;
}

std::uint8_t CellByte(int x, int y, int which) {
  const std::span<std::uint8_t> cell = Cell(x, y);
  return cell.empty() ? 0 : cell[static_cast<std::size_t>(which)];
}

// Blanks `rows` rows of the window from row y and column from_x on, in one
// run of cells: rows after the first must span whole screen rows.
void BlankRows(int y, int from_x, int rows) {
  const detail::ConsoleState& console = Console();
  const int cells = console.right - from_x + 1;
  // A start column right of the window leaves nothing to blank. The row test also keeps rows - 1
  // from wrapping round when it is cast to an unsigned size.
  if (cells <= 0 || rows <= 0) return;
  const int columns = ScreenColumns();
  // The first row counts only its window cells and each further row a full screen row: 80 cells
  // and 25 rows on 80 columns give 80 + 24 * 80 = 2000.
  const auto count =
      static_cast<std::size_t>(cells) + static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(columns);
  const CellRun run = VideoCells(DisplayedSegment(), columns, y, from_x, count);
  for (std::size_t at = 0; at < run.bytes.size(); at += kCellBytes) {
    run.bytes[at] = ' ';
    run.bytes[at + 1] = console.attr;
  }
}

void BlankRow(int y, int from_x) { BlankRows(y, from_x, 1); }

void ScrollUp() {
  // Rows are copied from the top down, so each is read before it is overwritten. A window of one
  // row skips the loop and is just blanked.
  for (int y = Console().top; y < Console().bottom; ++y)
    for (int x = Console().left; x <= Console().right; ++x) PutCell(x, y, CellByte(x, y + 1, 0), CellByte(x, y + 1, 1));
  BlankRow(Console().bottom, Console().left);
}

// Below the last row y stays put and the text moves up instead. The column is left to the caller.
void LineFeed(int& y) {
  if (y < Console().bottom) {
    ++y;
  } else {
    ScrollUp();
  }
}

}  // namespace

void ResetConsole() {
  detail::ConsoleState& console = Console();
  console = detail::ConsoleState{};
  // The column count comes from the BIOS data area, which must therefore be filled in before this
  // runs.
  console.right = ScreenColumns() - 1;
  console.bottom = ScreenRows() - 1;
}

void ConsoleSetWindow(int left, int top, int right, int bottom) {
  NoteActivity();
  // A rejected window leaves both the old window and the cursor as they were. Equal corners pass
  // and give a single cell.
  if (left < 1 || top < 1 || left > right || top > bottom || right > ScreenColumns() || bottom > ScreenRows()) return;
  Console().left = left - 1;
  Console().top = top - 1;
  Console().right = right - 1;
  Console().bottom = bottom - 1;
  PlaceCursor(Console().left, Console().top);
}

ConsoleRect ConsoleWindow() {
  return {Console().left + 1, Console().top + 1, Console().right + 1, Console().bottom + 1};
}

void ConsoleClearScreen() {
  NoteActivity();
  const detail::ConsoleState& console = Console();
  // Only a full-width window can be blanked as one run; in a narrower one the run would also wipe
  // the cells beside it.
  if (console.left == 0 && console.right == ScreenColumns() - 1) {
    BlankRows(console.top, 0, console.bottom - console.top + 1);  // whole rows: one run
  } else {
    for (int y = console.top; y <= console.bottom; ++y) BlankRow(y, console.left);
  }
  PlaceCursor(Console().left, Console().top);
}

void ConsoleClearEol() {
  NoteActivity();
  BlankRow(CursorY(), CursorX());
}

void ConsoleGotoXY(int col, int row) {
  NoteActivity();
  const int x = Console().left + col - 1;
  const int y = Console().top + row - 1;
  if (col < 1 || row < 1 || x > Console().right || y > Console().bottom) return;
  PlaceCursor(x, y);
}

int ConsoleWhereX() { return CursorX() - Console().left + 1; }
int ConsoleWhereY() { return CursorY() - Console().top + 1; }

std::uint8_t ConsoleTextAttr() { return Console().attr; }
void ConsoleSetTextAttr(std::uint8_t attr) { Console().attr = attr; }

void ConsoleTextColor(int colour) {
  // The background bits stay and blink is cleared unless colour is 16 or more: attribute 1Fh with
  // colour 20 gives 14h, then 94h.
  std::uint8_t attr = static_cast<std::uint8_t>((Console().attr & 0x70) | (colour & 0x0F));
  if (colour >= 16) attr |= 0x80;
  Console().attr = attr;
}

void ConsoleTextBackground(int colour) {
  // Blink and foreground are kept: attribute 07h with colour 1 becomes 17h.
  Console().attr = static_cast<std::uint8_t>((Console().attr & 0x8F) | ((colour & 0x07) << 4));
}

void ConsoleLowVideo() { Console().attr = static_cast<std::uint8_t>(Console().attr & 0xF7); }

void ConsoleWrite(std::string_view text) {
  NoteActivity();
  int x = CursorX();
  int y = CursorY();
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case 7:
        ConsoleSound(800);
        ConsoleDelay(100);
        ConsoleNoSound();
        break;
      case 8:
        // Backspace only moves left, erasing nothing, and stops at the window's edge.
        if (x > Console().left) --x;
        break;
      case 10: LineFeed(y); break;
      case 13: x = Console().left; break;
      default:
        PutCell(x, y, ch, Console().attr);
        // The wrap comes as soon as the last column is filled, so writing the bottom right cell
        // scrolls the window at once.
        if (++x > Console().right) {
          x = Console().left;
          LineFeed(y);
        }
        break;
    }
  }
  PlaceCursor(x, y);
}

std::uint8_t ConsoleReadKey() {
  NoteActivity();
  // An extended key takes two calls: Up (4800h) returns 0 first and 48h next, without asking the
  // keyboard again.
  if (Console().pending_scan >= 0) {
    const auto scan = static_cast<std::uint8_t>(Console().pending_scan);
    Console().pending_scan = -1;
    return scan;
  }
  const std::uint16_t key = BiosReadKey();
  const auto ch = static_cast<std::uint8_t>(key & 0xFF);
  if (ch == 0) Console().pending_scan = key >> 8;
  return ch;
}

// A scan code still owed counts as a key, so a caller that checks before each read gets the second
// half too.
bool ConsoleKeyPressed() { return Console().pending_scan >= 0 || BiosKeyWaiting(); }

void ConsoleSetCheckSnow(bool on) { Console().check_snow = on; }
bool ConsoleCheckSnow() { return Console().check_snow; }

void ConsoleSound(int hz) { SpeakerOn(hz); }
void ConsoleNoSound() { SpeakerOff(); }
void ConsoleDelay(int ms) { DelayMs(ms); }

}  // namespace dbdel
