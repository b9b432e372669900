// Reading screens at 1-based (row, column).
#include "support/screen_reading.h"

#include "pc/machine.h"

namespace dbdel::testing {

// A row off the page or a column below 1 gives an empty string, and a run past the right edge is
// cut there. On an 80-column page, col 78 with len 5 ends at min(80, 82), so three characters come
// back.
std::string TextAt(const DisplayedPage& page, int row, int col, int len) {
  std::string text;
  if (row < 1 || row > page.rows || col < 1) return text;
  const int end = len < 0 ? page.cols : std::min(page.cols, col - 1 + len);
  for (int c = col - 1; c < end; ++c) text.push_back(static_cast<char>(page.Char(row - 1, c)));
  return text;
}

// Row and col must lie on the page: they are only shifted to 0-based here, without TextAt's range
// check.
std::uint8_t AttrAt(const DisplayedPage& page, int row, int col) { return page.Attr(row - 1, col - 1); }

std::string RowText(const DisplayedPage& page, int row) {
  std::string text = TextAt(page, row, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string ScreenDump(const DisplayedPage& page) {
  std::string dump;
  for (int row = 1; row <= page.rows; ++row) {
    std::string line = RowText(page, row);
    for (char& c : line) {
      // A NUL or line feed inside the row becomes '#' too, so one cell stays one column and one
      // row stays one line.
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '#';
    }
    dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + line + "\n";
  }
  return dump;
}

DisplayedPage LiveScreen() { return CurrentDisplayedPage(); }

}  // namespace dbdel::testing
