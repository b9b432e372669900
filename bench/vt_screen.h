// A small terminal of the xterm family, fed with the bytes a program sends:
// the benchmarks replay a program's output into it to see which cells a key
// changed and how the screen looks after it.
//
// It keeps a grid of cells (a Unicode character and the pen it was written
// with), the cursor, the pen, the scroll region, the line-drawing set and the
// modes a key encoder needs (application cursor keys). Coordinates are
// 0-based, row first, from the top-left cell. Sequences it does not know are
// parsed to their end and ignored, so that they cost no more than their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::bench {

// Colours: -1 the terminal's default, 0-255 the palette.
struct VtPen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool dim = false;
  bool italic = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const VtPen&) const = default;
};

struct VtCell {
  char32_t ch = U' ';
  VtPen pen;
  bool operator==(const VtCell&) const = default;
};

struct VtScreen {
  int rows = 25;
  int cols = 80;
  std::vector<VtCell> cells;  // rows * cols, row after row
  int row = 0;
  int col = 0;
  bool wrap_pending = false;  // the last column was written; the next character wraps
  VtPen pen;
  bool cursor_visible = true;
  bool application_cursor_keys = false;  // DECCKM: cursor keys send ESC O x
  bool auto_wrap = true;
  int top = 0;  // scroll region, inclusive
  int bottom = 24;
  bool g0_line_drawing = false;
  bool g1_line_drawing = false;
  bool shifted_out = false;  // SO selected G1
  // Saved cursor (ESC 7 / CSI s).
  int saved_row = 0;
  int saved_col = 0;
  VtPen saved_pen;
  // The parser between two Feed calls.
  std::string pending;
  // Answers the terminal owes the program (cursor position reports).
  std::string replies;

  const VtCell& At(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
};

// A blank screen of the given size, cursor at the top-left corner.
VtScreen MakeVtScreen(int rows, int cols);

// Interprets bytes (UTF-8 text and control sequences) as the terminal would.
void Feed(VtScreen& screen, std::string_view bytes);

// The text of row r, columns c to c + width - 1, as UTF-8.
std::string TextAt(const VtScreen& screen, int r, int c, int width);

// Appends the UTF-8 form of ch.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace dbdel::bench
