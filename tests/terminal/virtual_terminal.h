// A small terminal for the tests: it plays back what the host sends (the ANSI
// forms of terminal_caps' AnsiCaps, auto margins with the delayed wrap) into
// a grid of cells, and flags any byte it does not expect, so that a test can
// compare what a person would see with the page that was meant.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/screen_output.h"

namespace dbdel::testing {

struct VirtualCell {
  char32_t ch = U' ';
  // When set, ch is a letter of the terminal's line-drawing set, not text: 'q' then stands for a
  // horizontal line.
  bool line_drawing = false;
  Pen pen;
};

// Feed sends each byte to a control action, Put, Utf8 or Escape, and all of them work on one
// cursor, pen and character set. The cursor must be inside the grid after each step, because Put
// indexes cells_ without a check.
class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

  // The cursor, pen and character set carry over from call to call, but an unfinished sequence
  // does not: a character or escape split between two calls is reported as cut short.
  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        col_ = 0;
        wrap_ = false;
        ++i;
      } else if (b == '\n') {
        // A line feed keeps the column; going to the start of the next line takes a carriage
        // return as well.
        Down();
        ++i;
      } else if (b == '\b') {
        if (col_ > 0) --col_;
        wrap_ = false;
        ++i;
      } else if (b == '\a') {
        ++bells_;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte sent raw: " << int(b);
        ++i;
      } else if (b < 0x80) {
        Put(b);
        ++i;
      } else {
        i = Utf8(bytes, i);
      }
    }
  }

  // Row and col are 0-based here, unlike the 1-based screen reading helpers, and must be inside
  // the grid.
  const VirtualCell& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }

 private:
  void Down() {
    wrap_ = false;
    // The grid never scrolls. On the last row the cursor stays where it is, so the test goes on
    // with valid indexes after the failure.
    if (row_ + 1 >= rows_) {
      ADD_FAILURE() << "the screen scrolled";
      return;
    }
    ++row_;
  }

  void Put(char32_t ch) {
    // The wrap left over from the last column happens only now that another character comes. On 80
    // columns the 80th character leaves the cursor in column 79 with wrap_ set, and the 81st goes
    // to column 0 of the next row. The bottom right cell can therefore be filled without a scroll.
    if (wrap_) {
      col_ = 0;
      Down();
    }
    VirtualCell& cell = cells_[static_cast<std::size_t>(row_ * cols_ + col_)];
    cell.ch = ch;
    cell.line_drawing = line_drawing_;
    cell.pen = pen_;
    if (col_ + 1 < cols_) {
      ++col_;
    } else {
      wrap_ = true;
    }
  }

  std::size_t Utf8(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length, and the shifted mask keeps its payload bits. For E2 94 80, n
    // is 3 and the mask 0x0F, so ch goes from 2 to 0x94 to 0x2500.
    const int n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + static_cast<std::size_t>(n) > bytes.size()) {
      ADD_FAILURE() << "UTF-8 character cut short at the end";
      return bytes.size();
    }
    char32_t ch = lead & (0x7F >> n);
    for (int k = 1; k < n; ++k) ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
    Put(ch);
    return i + static_cast<std::size_t>(n);
  }

  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size()) {
      ADD_FAILURE() << "ESC at the end";
      return bytes.size();
    }
    const char kind = bytes[i + 1];
    if (kind == '(') {
      if (i + 2 >= bytes.size()) {
        ADD_FAILURE() << "ESC ( cut short at the end";
        return bytes.size();
      }
      // '0' selects line drawing, and another letter goes back to text. It changes only characters
      // put from now on, as each cell keeps its own flag.
      line_drawing_ = bytes[i + 2] == '0';
      return i + 3;
    }
    if (kind != '[') {
      ADD_FAILURE() << "unexpected ESC " << kind;
      return i + 2;
    }
    std::size_t j = i + 2;
    bool private_mode = false;
    if (j < bytes.size() && bytes[j] == '?') {
      private_mode = true;
      ++j;
    }
    std::vector<int> params;
    // -1 means that no digit has come since the last separator, so an empty parameter is stored as
    // 0: ";5" gives 0 and 5. The list stays empty only when there is neither digit nor semicolon.
    int value = -1;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
      if (bytes[j] == ';') {
        params.push_back(value < 0 ? 0 : value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (bytes[j] - '0');
      }
      ++j;
    }
    if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
    if (j >= bytes.size()) {
      ADD_FAILURE() << "CSI cut short at the end";
      return bytes.size();
    }
    const char final = bytes[j];
    // A missing or zero parameter takes the fallback. ESC [ H thus goes to the top left cell, and
    // ESC [ 2;3 H to row 1, column 2 in the 0-based grid.
    const auto p = [&](std::size_t k, int fallback) { return k < params.size() && params[k] > 0 ? params[k] : fallback; };
    // A colour change after a character in the last column must keep the delayed wrap, or the next
    // character would overwrite that cell. C clears the wrap in its own case.
    if (final != 'm' && final != 'C') wrap_ = false;
    switch (final) {
      case 'H': row_ = p(0, 1) - 1; col_ = p(1, 1) - 1; break;
      case 'A': row_ -= p(0, 1); break;
      case 'B': row_ += p(0, 1); break;
      case 'C': col_ += p(0, 1); wrap_ = false; break;
      case 'D': col_ -= p(0, 1); break;
      case 'G': col_ = p(0, 1) - 1; break;
      case 'd': row_ = p(0, 1) - 1; break;
      // Both erase from the cursor to the end of its row; J goes on through the rows below.
      case 'J': Erase(row_, col_, rows_ - 1); break;
      case 'K': Erase(row_, col_, row_); break;
      case 'm': Sgr(params); break;
      case 'h': case 'l':
        if (private_mode && p(0, 0) == 25) cursor_visible_ = final == 'h';
        break;
      default: ADD_FAILURE() << "unexpected CSI " << final;
    }
    // Moving past an edge is a failure here, not a silent stop. The clamp then puts the cursor
    // back on the grid so that later writes stay inside cells_.
    if (row_ < 0 || row_ >= rows_ || col_ < 0 || col_ >= cols_) {
      ADD_FAILURE() << "cursor moved off the screen to " << row_ << "," << col_;
      row_ = std::clamp(row_, 0, rows_ - 1);
      col_ = std::clamp(col_, 0, cols_ - 1);
    }
    return j + 1;
  }

  // Erasing takes the background in effect (the terminal has back-colour-erase).
  void Erase(int row, int col, int last_row) {
    for (int r = row; r <= last_row; ++r) {
      for (int c = (r == row ? col : 0); c < cols_; ++c) {
        VirtualCell& cell = cells_[static_cast<std::size_t>(r * cols_ + c)];
        // The reset comes first so that the old character, foreground, bold and blink do not
        // survive under the new background.
        cell = VirtualCell{};
        cell.pen.bg = pen_.bg;
        cell.pen.reverse = pen_.reverse;
      }
    }
  }

  void Sgr(const std::vector<int>& params) {
    if (params.empty()) pen_ = Pen{};
    // Codes apply from left to right, so "0;1;31" resets the pen, then sets bold, then foreground
    // 1. A 0 later in the list would undo what came before it.
    for (std::size_t k = 0; k < params.size(); ++k) {
      const int v = params[k];
      if (v == 0) pen_ = Pen{};
      else if (v == 1) pen_.bold = true;
      else if (v == 5) pen_.blink = true;
      else if (v == 7) pen_.reverse = true;
      else if (v >= 30 && v <= 37) pen_.fg = v - 30;
      else if (v >= 40 && v <= 47) pen_.bg = v - 40;
      else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107) pen_.bg = v - 100 + 8;
      else ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  int rows_;
  int cols_;
  std::vector<VirtualCell> cells_;
  int row_ = 0;
  int col_ = 0;
  // Set once the last column has been written; col_ still points at that column meanwhile.
  bool wrap_ = false;
  Pen pen_;
  bool line_drawing_ = false;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

}  // namespace dbdel::testing
