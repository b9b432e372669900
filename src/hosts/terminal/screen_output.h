// Screen output: the bytes that bring the terminal from what it shows to the
// PC's page on show.
//
// The terminal's screen is modelled cell by cell (code page 437 character and
// PC attribute, as last sent), with the cursor and the pen (colours and
// attributes in effect). Only cells whose look changes are sent; the cursor
// goes there by the cheapest of absolute, relative, carriage-return or
// rewrite-the-cells-between moves; only the attribute changes needed are
// sent. Coordinates are 0-based, row first, from the terminal's top-left
// cell, which shows the page's top-left cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_caps.h"
#include "pc/host.h"

namespace dbdel {

// A pen in the terminal's terms: colour numbers (-1: the terminal's default)
// and attributes.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// The pen that shows a PC attribute on this terminal.
Pen PenFor(const TerminalCaps& caps, std::uint8_t attr);

// The terminal's colour number for a PC colour 0-7.
int TerminalColour(int pc_colour);

// What the terminal shows, as far as it is known.
struct ShownScreen {
  int term_rows = 0;
  int term_cols = 0;
  int rows = 0;  // size of the page last drawn; 0: nothing known
  int cols = 0;
  std::vector<std::uint8_t> cells;  // rows * cols * 2: character, attribute
  std::vector<std::uint8_t> known;  // rows * cols: 1 where the cell is known
  int cursor_row = -1;              // -1: not known
  int cursor_col = -1;
  bool pen_known = false;
  Pen pen;
  int line_drawing = -1;    // the line-drawing set is on (1), off (0), not known (-1)
  int cursor_visible = -1;  // 1, 0, -1 not known
};

// Forgets what the terminal shows, so that the next draw starts by clearing it.
void ForgetScreen(ShownScreen& shown);

// Appends to out the bytes that make the terminal show page, and updates
// shown. The terminal must be at least as large as the page.
void DrawPage(const TerminalCaps& caps, ShownScreen& shown, const DisplayedPage& page, std::string& out);

// The bytes for one cell's character: its UTF-8 glyph, or in a terminal that
// cannot show Unicode its line-drawing letter (sets line_drawing) or nearest
// ASCII character. Never a control byte, never a byte of 80h or above
// outside UTF-8.
std::string CellGlyph(const TerminalCaps& caps, std::uint8_t ch, bool& line_drawing);

// The bytes that give the terminal back: plain attributes, the normal
// character set, the cursor visible.
std::string RestoreSequence(const TerminalCaps& caps);

// Joins neighbouring "ESC [ ... m" sequences into one.
std::string JoinSgr(const std::string& s);

}  // namespace dbdel
