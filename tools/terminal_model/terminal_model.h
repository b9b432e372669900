// A terminal of the xterm family, fed with the bytes a program sends, so that
// what a person would see can be read back cell by cell: the tests replay
// the terminal host's output into it and compare it with the page meant; the
// benchmarks replay other programs' output to see which cells a key changed.
//
// It keeps a grid of cells (the character written, whether the line-drawing
// set was in effect, and the pen), the cursor with the delayed wrap at the
// last column, the pen, the scroll region, the two character sets, the bells
// rung and the modes a key encoder needs (application cursor keys).
// Coordinates are 0-based, row first, from the top-left cell. It knows
// nothing of the program: no GoogleTest, no layer of dbdel.
//
// Strictness. A lenient screen skips what it does not know (parsed to its
// end, so it costs no more than its bytes) and keeps a sequence cut at the
// end of one Feed for the next, as a real terminal does. A strict screen acts
// on everything just the same, and notes a problem for what a program that
// paints a page cell by cell has no business sending: a control byte other
// than BS, CR, LF and BEL, a sequence the model does not act on, bytes that
// are not UTF-8, output cut inside a sequence or a character at the end of a
// Feed (dropped there), a cursor move past the edge of the screen or of the
// scroll region, and a line feed that scrolls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::terminal_model {

// Colours: -1 the terminal's default, 0-255 the palette (16 stands for any
// direct colour).
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool dim = false;
  bool italic = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const Pen&) const = default;
};

struct Cell {
  char32_t ch = U' ';         // as written; see Glyph for what it shows
  bool line_drawing = false;  // the line-drawing set was in effect
  Pen pen;
  bool operator==(const Cell&) const = default;
};

enum class Strictness { kLenient, kStrict };

struct Screen {
  int rows = 25;
  int cols = 80;
  Strictness strictness = Strictness::kLenient;
  std::vector<Cell> cells;  // rows * cols, row after row
  int row = 0;
  int col = 0;
  bool wrap_pending = false;  // the last column was written; the next character wraps
  Pen pen;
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
  Pen saved_pen;
  int bells = 0;
  // A lenient screen's parser between two Feed calls.
  std::string pending;
  // Answers the terminal owes the program (cursor position reports).
  std::string replies;
  // What a strict screen found, in the order found; the reader clears it.
  std::vector<std::string> problems;

  const Cell& At(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
};

// A blank screen of the given size, cursor at the top-left corner.
Screen MakeScreen(int rows, int cols, Strictness strictness = Strictness::kLenient);

// Interprets bytes (UTF-8 text and control sequences) as the terminal would.
void Feed(Screen& screen, std::string_view bytes);

// The character a cell shows: a letter of the DEC line-drawing set as its
// Unicode form, any other character as it is.
char32_t Glyph(const Cell& cell);

// The glyphs of row r, columns c to c + width - 1, as UTF-8.
std::string TextAt(const Screen& screen, int r, int c, int width);

// Appends the UTF-8 form of ch.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace dbdel::terminal_model
