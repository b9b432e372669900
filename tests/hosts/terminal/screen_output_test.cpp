#include "hosts/terminal/screen_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hosts/terminal/ansi_caps.h"
#include "hosts/terminal/virtual_terminal.h"
#include "text/cp437_glyphs.h"

namespace dbdel {
namespace {

using testing::AnsiCaps;
using testing::VirtualTerminal;

// The cells are sized from rows and cols at two bytes each, so a page of another size stays
// consistent with its own dimensions.
DisplayedPage BlankPage(std::uint8_t attr, int rows = 25, int cols = 80) {
  DisplayedPage page;
  page.rows = rows;
  page.cols = cols;
  page.cells.assign(static_cast<std::size_t>(rows * cols * 2), 0);
  for (std::size_t i = 0; i < page.cells.size(); i += 2) {
    page.cells[i] = ' ';
    page.cells[i + 1] = attr;
  }
  return page;
}

// Puts the bytes in unchanged, control bytes included, from a 0-based position. The caller must
// give a row inside the page, as it is not checked.
void Write(DisplayedPage& page, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    // Text is clipped at the right edge: twelve bytes from column 75 of 80 leave five. Without
    // this the rest would run into the next row, or past the end of the cells on the last one.
    if (col >= page.cols) break;
    const std::size_t i = static_cast<std::size_t>((row * page.cols + col) * 2);
    page.cells[i] = static_cast<std::uint8_t>(c);
    page.cells[i + 1] = attr;
    ++col;
  }
}

// Compares what the virtual terminal shows with the page, cell by cell, as a
// person would: a blank shows only its background.
void ExpectShows(const VirtualTerminal& vt, const TerminalCaps& caps, const DisplayedPage& page) {
  // Counts all wrong cells but reports the first five, so one misplaced run does not flood the
  // log.
  int mismatches = 0;
  for (int row = 0; row < page.rows; ++row) {
    for (int col = 0; col < page.cols; ++col) {
      const std::uint8_t ch = page.Char(row, col);
      // The expected pen and glyph come from the same functions the library offers for them, so
      // this compares what stands where; AttributesToPens checks the pens by value.
      const Pen want = PenFor(caps, page.Attr(row, col));
      const testing::VirtualCell& cell = vt.At(row, col);
      bool line_drawing = false;
      const std::string glyph = CellGlyph(caps, ch, line_drawing);
      std::string shown;
      // The glyph is a byte string, so the cell's character is brought to the same form: UTF-8, or
      // else a single byte with the line-drawing flag compared beside it.
      if (caps.utf8) {
        AppendUtf8(cell.ch, shown);
      } else {
        shown += static_cast<char>(cell.ch);
      }
      // NUL looks like a space on the page. For either, the foreground, bold and blink cannot be
      // seen, so the drawing is free to leave them different, for example by erasing instead of
      // writing spaces.
      const bool blank = ch == 0 || ch == ' ';
      const bool ok = blank ? (cell.ch == U' ' && cell.pen.bg == want.bg && cell.pen.reverse == want.reverse)
                            : (shown == glyph && cell.line_drawing == line_drawing && cell.pen == want);
      if (!ok && ++mismatches <= 5) ADD_FAILURE() << "cell " << row << "," << col << " char " << int(ch);
    }
  }
  // A hidden cursor may stand anywhere, so its position is compared only when the page shows it.
  if (page.cursor_visible) {
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.row(), page.cursor_row);
    EXPECT_EQ(vt.col(), page.cursor_col);
  } else {
    EXPECT_FALSE(vt.cursor_visible());
  }
}

// Cells of the terminal outside the page keep the terminal's own look.
void ExpectNothingOutside(const VirtualTerminal& vt, const DisplayedPage& page, int term_rows, int term_cols) {
  int painted = 0;
  for (int row = 0; row < term_rows; ++row) {
    for (int col = 0; col < term_cols; ++col) {
      if (row < page.rows && col < page.cols) continue;
      const testing::VirtualCell& cell = vt.At(row, col);
      // A default pen is asked for as well as a space: erasing in colour could tint cells beyond
      // the page without writing a character there.
      if ((cell.ch != U' ' || !(cell.pen == Pen{})) && ++painted <= 5) ADD_FAILURE() << "painted " << row << "," << col;
    }
  }
}

// One kind of terminal to draw on. Its size may exceed the 25 x 80 page, and the cells beyond the
// page are then checked too.
struct TerminalSetup {
  const char* name;
  TerminalCaps caps;
  int term_rows, term_cols;
};

// Random windows, texts and cursor moves, drawn one after the other: the
// terminal always shows exactly the page.
TEST(ScreenOutput, ChangesAlwaysLeaveThePageOnShow) {
  const TerminalSetup setups[] = {
      {"256 colours, erase in colour, UTF-8", AnsiCaps(256, true, true), 25, 80},
      {"8 colours, plain erase, UTF-8", AnsiCaps(8, false, true), 25, 80},
      {"no colours, ASCII", AnsiCaps(0, false, false), 25, 80},
      {"16 colours, ASCII, larger terminal", AnsiCaps(16, true, false), 30, 100},
      {"256 colours, erase in colour, taller terminal", AnsiCaps(256, true, true), 30, 80},
      {"256 colours, erase in colour, wider terminal", AnsiCaps(256, true, true), 25, 100},
      {"no colours, erase in colour (never in reverse video)", AnsiCaps(0, true, false), 25, 80},
      {"no colours, erase in colour, larger terminal", AnsiCaps(0, true, false), 26, 81},
  };
  for (const TerminalSetup& setup : setups) {
    SCOPED_TRACE(setup.name);
    // The fixed seed gives every setup the same sequence and lets a failing step be reached again.
    std::mt19937 random(1234);
    VirtualTerminal vt(setup.term_rows, setup.term_cols);
    // The record and the virtual terminal both start fresh and last through all 300 steps, so a
    // wrong record at one step shows up as wrong cells later.
    ShownScreen shown;
    shown.term_rows = setup.term_rows;
    shown.term_cols = setup.term_cols;
    DisplayedPage page = BlankPage(0x1F);
    for (int step = 0; step < 300; ++step) {
      const int kind = static_cast<int>(random() % 4);
      const auto attr = static_cast<std::uint8_t>(random() % 256);
      if (kind == 0) {  // a window
        // Windows are up to 8 rows by 40 columns and are clipped to the page: one starting at row
        // 23 with 8 rows fills just rows 23 and 24.
        const int top = static_cast<int>(random() % 25), left = static_cast<int>(random() % 80);
        const int h = 1 + static_cast<int>(random() % 8), w = 1 + static_cast<int>(random() % 40);
        for (int r = top; r < std::min(25, top + h); ++r) {
          for (int c = left; c < std::min(80, left + w); ++c) {
            // Top and bottom rows are solid; inside, about two cells in three are blank, which
            // mixes short runs of blanks with characters.
            const auto ch =
                static_cast<std::uint8_t>(r == top || r == top + h - 1 ? 0xCD : (random() % 3 ? ' ' : 0xB3));
            Write(page, r, c, std::string(1, static_cast<char>(ch)), attr);
          }
        }
      } else if (kind == 1) {  // any bytes at all, controls and the upper half too
        std::string text;
        for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n) text += static_cast<char>(random() % 256);
        Write(page, static_cast<int>(random() % 25), static_cast<int>(random() % 80), text, attr);
      } else if (kind == 2) {
        page.cursor_row = static_cast<int>(random() % 25);
        page.cursor_col = static_cast<int>(random() % 80);
        page.cursor_visible = random() % 4 != 0;
      } else if (step % 50 == 3) {
        // The virtual terminal is not cleared, so the redraw must come out right over whatever is
        // there. The size is filled in again as before the first draw. Other steps of this kind
        // leave the page alone, which tests drawing with no change.
        ForgetScreen(shown);  // a redraw, as after a resize
        shown.term_rows = setup.term_rows;
        shown.term_cols = setup.term_cols;
      }
      std::string out;
      DrawPage(setup.caps, shown, page, out);
      vt.Feed(out);
      if (!setup.caps.utf8) {
        // Without UTF-8 each byte sent must be plain ASCII, line drawing included.
        for (char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "step " << step;
      }
      ExpectShows(vt, setup.caps, page);
      ExpectNothingOutside(vt, page, setup.term_rows, setup.term_cols);
      // Stops at the first bad step, since later ones build on the same terminal and would repeat
      // its errors.
      if (HasFailure()) return;
    }
  }
}

// Leaves the bytes of out that are not escape sequences.
std::string TextOf(const std::string& out) {
  // Removes sequences that begin with ESC [ and keeps the rest, line feeds included: "\x1b[97mA"
  // becomes "A".
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      // Steps past ESC and the bracket first, because '[' is itself in the range 0x40 to 0x7E that
      // ends a sequence. The outer loop's increment then passes the final byte.
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
    } else {
      text += out[i];
    }
  }
  return text;
}

TEST(ScreenOutput, SendsOnlyTheCellsThatChange) {
  const TerminalCaps caps = AnsiCaps(256, true, true);
  ShownScreen shown;
  shown.term_rows = 25;
  shown.term_cols = 80;
  DisplayedPage page = BlankPage(0x1F);
  Write(page, 1, 28, "Delete Database Utility", 0x1F);
  Write(page, 7, 7, "CUSTOMERS", 0xF0);
  Write(page, 7, 25, "INVOICES", 0x1F);
  page.cursor_row = 7;
  page.cursor_col = 7;
  std::string first;
  DrawPage(caps, shown, page, first);
  // One erase in the screen's colour, then the texts: no screenful of blanks.
  EXPECT_NE(first.find("\x1b[H\x1b[J"), std::string::npos);
  // The line feed at the front is the move from the top row, where the erase left the cursor, to
  // row 1; TextOf keeps it because it is not an escape sequence.
  EXPECT_EQ(TextOf(first), "\nDelete Database UtilityCUSTOMERSINVOICES");

  // The Down key: the two names change their colours, the cursor moves.
  Write(page, 7, 7, "CUSTOMERS", 0x1F);
  Write(page, 7, 25, "INVOICES", 0xF0);
  page.cursor_col = 25;
  std::string down;
  DrawPage(caps, shown, page, down);
  EXPECT_EQ(TextOf(down), "CUSTOMERSINVOICES");
  // The two names take 17 bytes, which leaves 33 for moves, colours and the cursor.
  EXPECT_LE(down.size(), 50u) << ::testing::PrintToString(down);

  std::string nothing;
  DrawPage(caps, shown, page, nothing);
  // With page and cursor unchanged, not even a cursor sequence may be sent.
  EXPECT_EQ(nothing, "");
}

TEST(ScreenOutput, WithoutColourEraseEveryCellIsWritten) {
  const TerminalCaps caps = AnsiCaps(8, false, true);
  ShownScreen shown;
  shown.term_rows = 25;
  shown.term_cols = 80;
  std::string out;
  DrawPage(caps, shown, BlankPage(0x1F), out);
  // Blanks cannot come from an erase here, so they count as text. Of the 2000 cells, one is
  // allowed to be missing.
  EXPECT_GE(TextOf(out).size(), 25u * 80u - 1);
}

TEST(ScreenOutput, FileBytesShowAsGlyphsNeverAsCommands) {
  for (const bool utf8 : {true, false}) {
    const TerminalCaps caps = AnsiCaps(256, true, utf8);
    ShownScreen shown;
    shown.term_rows = 25;
    shown.term_cols = 80;
    DisplayedPage page = BlankPage(0x07);
    // Sent raw, ESC and 0x9B could start a command, and CR, LF and BS would move the cursor; each
    // must take up one cell instead.
    Write(page, 7, 7, "A\x1b\x07\x0d\x9b\x0a\x08Z", 0x07);
    std::string out;
    DrawPage(caps, shown, page, out);
    VirtualTerminal vt(25, 80);
    vt.Feed(out);  // fails on any raw control byte
    if (utf8) {
      const char32_t expected[] = {U'A', U'←', U'•', U'♪', U'¢', U'◙', U'◘', U'Z'};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(vt.At(7, 7 + i).ch, expected[i]) << i;
    } else {
      for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
      // Column 8 holds the ESC byte, whose left arrow becomes '<' in ASCII.
      EXPECT_EQ(vt.At(7, 8).ch, U'<');
    }
    ExpectShows(vt, caps, page);
  }
}

TEST(ScreenOutput, AttributesToPens) {
  struct Case {
    int colours;
    std::uint8_t attr;
    Pen pen;
  };
  // The pen lists foreground, background, bold, blink and reverse. The attribute's low four bits
  // are the foreground, the next three the background and the top one blink. Red and blue trade
  // places between the two numberings: 0x4E is foreground 14, which becomes 11, on background 4,
  // which becomes 1. Without colours both are -1.
  const Case cases[] = {
      {256, 0x17, {7, 4, false, false, false}},   // light grey on blue
      {256, 0x4E, {11, 1, false, false, false}},  // yellow on red
      {256, 0x61, {4, 3, false, false, false}},   // blue on brown
      {256, 0x35, {5, 6, false, false, false}},   // magenta on cyan
      {256, 0x9A, {10, 4, false, true, false}},   // blinking light green on blue
      {8, 0x1F, {7, 4, true, false, false}},      // bright as bold with 8 colours
      {0, 0x70, {-1, -1, false, false, true}},    // no colours: a light background as reverse
      {0, 0x0F, {-1, -1, true, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenFor(AnsiCaps(c.colours, true, true), c.attr), c.pen) << int(c.attr) << " " << c.colours;
  }
}

TEST(ScreenOutput, JoinsNeighbouringAttributeSequences) {
  // Sequences join only when nothing stands between them. An empty reset has to be written as 0
  // once it is joined, but stays as it is when alone. In the third case the 0x0F byte splits the
  // run, so just the two after it merge.
  const std::pair<const char*, const char*> cases[] = {
      {"\x1b[m\x1b[97m\x1b[44m", "\x1b[0;97;44m"},
      {"\x1b[5m\x1b[30m", "\x1b[5;30m"},
      {"\x1b[m\x0f\x1b[97m\x1b[44m", "\x1b[m\x0f\x1b[97;44m"},
      {"\x1b[m", "\x1b[m"},
      {"\x1b[31mX\x1b[32m", "\x1b[31mX\x1b[32m"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JoinSgr(in), out) << ::testing::PrintToString(std::string(in));
}

TEST(ScreenOutput, RestoreGivesPlainAttributesAndAVisibleCursor) {
  EXPECT_EQ(RestoreSequence(AnsiCaps(256, true, true)), "\x1b[m\x1b[?25h");
  // Without UTF-8, line drawing may have switched the character set, so ESC ( B puts ASCII back as
  // well.
  EXPECT_EQ(RestoreSequence(AnsiCaps(256, true, false)), "\x1b[m\x1b(B\x1b[?25h");
}

}  // namespace
}  // namespace dbdel
