// The layout of a text page, in video memory and on the host alike: cells of
// two bytes, character (code page 437) then attribute, row after row with no
// gap. Rows and columns here are 0-based.
#pragma once

#include <cstdint>

namespace dbdel {

inline constexpr int kCellBytes = 2;

// The byte offset of the cell at (row, col) on rows of `columns` cells: the
// one rule that turns a position into an address. A column past the row's
// end lies in the next row; a position before the page's start is negative.
constexpr std::int64_t CellOffset(std::int64_t row, std::int64_t col, std::int64_t columns) {
  return (row * columns + col) * kCellBytes;
}

}  // namespace dbdel
