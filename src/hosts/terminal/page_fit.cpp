// How the page fits the terminal; see page_fit.h.
#include "hosts/terminal/page_fit.h"

#include <algorithm>

namespace dbdel {

namespace {

bool RowIsBlank(const DisplayedPage& page, int row) {
  for (int col = 0; col < page.cols; ++col) {
    // The attribute byte is not looked at, so a row of coloured blanks counts as blank too.
    const std::uint8_t ch = page.Char(row, col);
    if (ch != 0x00 && ch != 0x20) return false;
  }
  return true;
}

// A row that can be left off: blank, and the cursor is not on it.
bool CanLeaveOff(const DisplayedPage& page, int row) { return page.cursor_row != row && RowIsBlank(page, row); }

std::string Size(int cols, int rows) { return std::to_string(cols) + " x " + std::to_string(rows); }

}  // namespace

int RowsNeeded(const DisplayedPage& page) {
  // At most one row is left off, even when both the first and the last are blank: a 25-row page
  // needs 24 or 25 rows, never 23.
  return CanLeaveOff(page, 0) || CanLeaveOff(page, page.rows - 1) ? page.rows - 1 : page.rows;
}

std::optional<int> FirstRowShown(const DisplayedPage& page, int term_rows, int term_cols) {
  if (term_cols < page.cols || term_rows < RowsNeeded(page)) return std::nullopt;
  if (term_rows >= page.rows) return 0;
  // Here the terminal is exactly one row short and RowsNeeded has found a row to drop, so if it is
  // not the first it must be the last.
  return CanLeaveOff(page, 0) ? 1 : 0;
}

DisplayedPage PageRows(const DisplayedPage& page, int first_row, int rows) {
  DisplayedPage part;
  part.rows = rows;
  part.cols = page.cols;
  // Each cell is two bytes, character then attribute, so with 80 columns row 1 starts at byte 160.
  // Nothing is clamped: first_row + rows must not exceed page.rows.
  const auto begin = page.cells.begin() + static_cast<std::ptrdiff_t>(first_row) * page.cols * 2;
  part.cells.assign(begin, begin + static_cast<std::ptrdiff_t>(rows) * page.cols * 2);
  part.cursor_row = page.cursor_row - first_row;
  part.cursor_col = page.cursor_col;
  part.cursor_visible = page.cursor_visible;
  return part;
}

std::vector<std::string> SmallTerminalNotice(const DisplayedPage& page, int term_cols, int term_rows) {
  // The sizes stay whole on a line; the rest breaks between words.
  const std::string words[] = {"Please",
                               "make",
                               "the",
                               "terminal",
                               "at",
                               "least",
                               Size(page.cols, RowsNeeded(page)),
                               "(it",
                               "is",
                               Size(term_cols, term_rows) + "),",
                               "or",
                               "press",
                               "Ctrl+C",
                               "to",
                               "quit."};
  // The floor of 1 keeps a width of 0 or less from becoming a huge unsigned number.
  const std::size_t width = static_cast<std::size_t>(std::max(term_cols - 1, 1));
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    // The 1 is the joining space. At 20 columns the width is 19: "Please make the" takes 15, and
    // "terminal" would make 24, so it starts a new line.
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += ' ' + word;
    } else {
      lines.push_back(word.substr(0, width));
    }
  }
  return lines;
}

}  // namespace dbdel
