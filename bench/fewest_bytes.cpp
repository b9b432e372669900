// The physical minimum for a screen change, counted the way a careful
// output layer would send it: row by row, left to right, choosing at each
// changed cell between moving the cursor and rewriting the cells between,
// and between writing a run of blanks and erasing it.
#include "fewest_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace dbdel::bench {
namespace {

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// "ESC [ n X" with n left out when it is 1.
int CountedCost(int n) { return 3 + (n > 1 ? Digits(n) : 0); }

int HorizontalCost(int c0, int c1) {
  if (c0 == c1) return 0;
  const int n = std::abs(c1 - c0);
  int best = CountedCost(c1 + 1);                          // HPA
  best = std::min(best, CountedCost(n));                   // CUF or CUB
  if (c1 < c0) best = std::min(best, n);                   // backspaces
  if (c1 == 0) best = std::min(best, 1);                   // CR
  if (c1 > 0) best = std::min(best, 1 + CountedCost(c1));  // CR, then CUF
  return best;
}

int VerticalCost(int r0, int r1) {
  if (r0 == r1) return 0;
  const int n = std::abs(r1 - r0);
  int best = std::min(CountedCost(r1 + 1), CountedCost(n));  // VPA, or CUU / CUD
  if (r1 > r0) best = std::min(best, n);                     // line feeds
  return best;
}

// What a cell looks like: its glyph and pen, where a blank shows only its
// background (unless it is underlined or reversed), so two blanks of one
// background look the same.
struct Look {
  char32_t ch;
  terminal_model::Pen pen;
  bool operator==(const Look&) const = default;
};

bool IsPlainBlank(const terminal_model::Cell& cell) {
  return terminal_model::Glyph(cell) == U' ' && !cell.pen.underline && !cell.pen.reverse;
}

Look LookOf(const terminal_model::Cell& cell) {
  if (IsPlainBlank(cell)) {
    terminal_model::Pen pen;
    pen.bg = cell.pen.bg;
    return Look{U' ', pen};
  }
  return Look{terminal_model::Glyph(cell), cell.pen};
}

// The bytes of the cell's glyph in UTF-8.
int GlyphBytes(const terminal_model::Cell& cell) {
  const char32_t ch = terminal_model::Glyph(cell);
  return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

// The cheapest pen change that lets the pen write cell as it looks, and the
// pen that results (which may be the pen given).
int PenFor(terminal_model::Pen pen, const terminal_model::Cell& cell, terminal_model::Pen& result) {
  if (IsPlainBlank(cell)) {
    if (!pen.reverse && !pen.underline && pen.bg == cell.pen.bg) {
      result = pen;
      return 0;
    }
    terminal_model::Pen just_bg = pen;
    just_bg.reverse = false;
    just_bg.underline = false;
    just_bg.bg = cell.pen.bg;
    const int a = PenChangeCost(pen, just_bg);
    const int b = PenChangeCost(pen, cell.pen);
    result = a <= b ? just_bg : cell.pen;
    return std::min(a, b);
  }
  const int cost = PenChangeCost(pen, cell.pen);
  result = cell.pen;
  return cost;
}

int FgLength(int c) { return c < 16 ? 2 : 5 + Digits(c); }
int BgLength(int c) { return c < 8 ? 2 : c < 16 ? 3 : 5 + Digits(c); }

// The parameter lengths of an SGR that sets b's attributes from a plain pen.
void FromPlain(const terminal_model::Pen& b, std::vector<int>& params) {
  for (bool on : {b.bold, b.dim, b.italic, b.underline, b.blink, b.reverse, b.invisible}) {
    if (on) params.push_back(1);
  }
  if (b.fg >= 0) params.push_back(FgLength(b.fg));
  if (b.bg >= 0) params.push_back(BgLength(b.bg));
}

int SgrCost(const std::vector<int>& params) {
  int cost = 3;  // ESC [ ... m
  for (int p : params) cost += p;
  return cost + std::max(0, static_cast<int>(params.size()) - 1);
}

}  // namespace

int MoveCost(int r0, int c0, int r1, int c1) {
  const int absolute = 3 + (r1 > 0 ? Digits(r1 + 1) : 0) + (c1 > 0 ? 1 + Digits(c1 + 1) : 0);
  if (r0 < 0) return absolute;
  if (r0 == r1 && c0 == c1) return 0;
  return std::min(absolute, VerticalCost(r0, r1) + HorizontalCost(c0, c1));
}

int PenChangeCost(const terminal_model::Pen& a, const terminal_model::Pen& b) {
  if (a == b) return 0;
  std::vector<int> step;
  const bool intensity_off = (a.bold && !b.bold) || (a.dim && !b.dim);
  if (intensity_off) {
    step.push_back(2);  // 22 ends bold and dim together
    if (b.bold) step.push_back(1);
    if (b.dim) step.push_back(1);
  } else {
    if (b.bold && !a.bold) step.push_back(1);
    if (b.dim && !a.dim) step.push_back(1);
  }
  const bool flags_a[] = {a.italic, a.underline, a.blink, a.reverse, a.invisible};
  const bool flags_b[] = {b.italic, b.underline, b.blink, b.reverse, b.invisible};
  for (int i = 0; i < 5; ++i) {
    if (flags_a[i] != flags_b[i]) step.push_back(flags_b[i] ? 1 : 2);
  }
  if (a.fg != b.fg) step.push_back(b.fg < 0 ? 2 : FgLength(b.fg));
  if (a.bg != b.bg) step.push_back(b.bg < 0 ? 2 : BgLength(b.bg));

  std::vector<int> reset;
  FromPlain(b, reset);
  if (!reset.empty()) reset.insert(reset.begin(), 1);  // 0; then b's attributes
  return std::min(SgrCost(step), SgrCost(reset));
}

namespace {

// Where the walk's cursor is (row -1: not known), and the pen in effect.
struct WalkState {
  int row = 0;
  int col = 0;
  terminal_model::Pen pen;
};

// Brings the cursor to (r, c) by a move, or by rewriting the cells between
// where that is cheaper; returns the bytes it takes.
int Reach(WalkState& at, const terminal_model::Screen& after, int r, int c) {
  int move = MoveCost(at.row, at.col, r, c);
  if (at.row == r && at.col < c) {
    terminal_model::Pen rewrite_pen = at.pen;
    int rewrite = 0;
    for (int k = at.col; k < c && rewrite < move; ++k) {
      rewrite += PenFor(rewrite_pen, after.At(r, k), rewrite_pen) + GlyphBytes(after.At(r, k));
    }
    if (rewrite < move) {
      move = rewrite;
      at.pen = rewrite_pen;
    }
  }
  at.row = r;
  at.col = c;
  return move;
}

// Erases the run of `blanks` changed blanks from (r, c) when that is cheaper
// than writing them (to the end of the line where nothing more changes, else
// by count); returns its bytes, or -1 when writing is cheaper.
int EraseRun(WalkState& at, const terminal_model::Screen& before, const terminal_model::Screen& after, int r, int c,
             int blanks) {
  terminal_model::Pen erase_pen = at.pen;
  erase_pen.reverse = false;
  erase_pen.bg = after.At(r, c).pen.bg;
  bool rest_blank = true;  // erasing to the end of the line changes nothing more
  for (int x = c + blanks; x < after.cols && rest_blank; ++x) {
    rest_blank = LookOf(after.At(r, x)) == LookOf(after.At(r, c)) && LookOf(before.At(r, x)) == LookOf(after.At(r, x));
  }
  const int erase = PenChangeCost(at.pen, erase_pen) + (rest_blank ? 3 : CountedCost(blanks));
  terminal_model::Pen write_pen = at.pen;
  int write = 0;
  for (int x = c; x < c + blanks; ++x) write += PenFor(write_pen, after.At(r, x), write_pen) + 1;
  if (erase >= write) return -1;
  at.pen = erase_pen;
  return erase;  // the cursor stays where the erase began
}

// The walk itself, from before's cursor and pen.
int Walk(const terminal_model::Screen& before, const terminal_model::Screen& after) {
  int cost = 0;
  WalkState at{before.row, before.col, before.pen};
  for (int r = 0; r < after.rows; ++r) {
    std::vector<int> changed;
    for (int c = 0; c < after.cols; ++c) {
      if (!(LookOf(before.At(r, c)) == LookOf(after.At(r, c)))) changed.push_back(c);
    }
    for (std::size_t i = 0; i < changed.size();) {
      const int c = changed[i];
      cost += Reach(at, after, r, c);
      // A run of changed blanks of one background may be erased instead of written.
      std::size_t k = i;
      while (k < changed.size() && changed[k] == c + static_cast<int>(k - i) && IsPlainBlank(after.At(r, changed[k])) &&
             after.At(r, changed[k]).pen.bg == after.At(r, c).pen.bg) {
        ++k;
      }
      if (k > i) {
        if (const int erase = EraseRun(at, before, after, r, c, static_cast<int>(k - i)); erase >= 0) {
          cost += erase;
          i = k;
          continue;
        }
      }
      cost += PenFor(at.pen, after.At(r, c), at.pen) + GlyphBytes(after.At(r, c));
      at.col = std::min(c + 1, after.cols - 1);
      if (c + 1 == after.cols) at.row = -1;  // past the margin: only an absolute move is safe
      ++i;
    }
  }
  cost += MoveCost(at.row, at.col, after.row, after.col);
  if (before.cursor_visible != after.cursor_visible) cost += 6;  // ESC [ ? 2 5 h / l
  return cost;
}

}  // namespace

int FewestBytes(const terminal_model::Screen& before, const terminal_model::Screen& after) {
  // Either walk the changes as they are, or first clear the whole screen
  // (ESC [ 2 J) in the background most of the new screen's blanks have.
  std::map<int, int> blanks_by_bg;
  for (const terminal_model::Cell& cell : after.cells) {
    if (IsPlainBlank(cell)) ++blanks_by_bg[cell.pen.bg];
  }
  int best = Walk(before, after);
  if (blanks_by_bg.empty()) return best;
  const int bg = std::max_element(blanks_by_bg.begin(), blanks_by_bg.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
  terminal_model::Screen cleared = before;
  cleared.pen.reverse = false;
  cleared.pen.bg = bg;
  const int clear = PenChangeCost(before.pen, cleared.pen) + 4;
  terminal_model::Cell blank;
  blank.pen.bg = bg;
  std::fill(cleared.cells.begin(), cleared.cells.end(), blank);
  return std::min(best, clear + Walk(cleared, after));
}

std::string ChangedRuns(const terminal_model::Screen& before, const terminal_model::Screen& after) {
  std::string out;
  for (int r = 0; r < after.rows; ++r) {
    for (int c = 0; c < after.cols; ++c) {
      if (LookOf(before.At(r, c)) == LookOf(after.At(r, c))) continue;
      int end = c;
      while (end + 1 < after.cols && !(LookOf(before.At(r, end + 1)) == LookOf(after.At(r, end + 1)))) ++end;
      if (!out.empty()) out += ' ';
      out += std::to_string(r + 1) + "," + std::to_string(c + 1) + "-" + std::to_string(end + 1);
      c = end;
    }
  }
  return out;
}

}  // namespace dbdel::bench
