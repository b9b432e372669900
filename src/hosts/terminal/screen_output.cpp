// Screen output; see screen_output.h.
#include "hosts/terminal/screen_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cp437_glyphs.h"

namespace dbdel {

namespace {

// PC colour order (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6) to the
// terminal's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6).
constexpr std::array<int, 8> kPcToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

// The longest run of unchanged cells rewritten in place of a cursor move.
constexpr int kMaxRewrite = 16;

bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20; }

// A pen shows a blank in the wanted look when the background is the same.
bool SameBackground(const Pen& a, const Pen& b) { return a.bg == b.bg && a.reverse == b.reverse; }

bool SameLook(const TerminalCaps& caps, std::uint8_t ch1, std::uint8_t attr1, std::uint8_t ch2, std::uint8_t attr2) {
  if (ch1 == ch2 && attr1 == attr2) return true;
  return IsBlank(ch1) && IsBlank(ch2) && SameBackground(PenFor(caps, attr1), PenFor(caps, attr2));
}

// One part of a cursor move, known by its length before its bytes are made:
// a ready string repeated, a parameterised string with its numbers, cells
// rewritten as they are shown, or bytes already expanded (kept by the
// painter). Only the chosen move's parts are made.
struct MovePart {
  enum class Kind { kRepeat, kParam, kRewrite, kExpanded };
  Kind kind = Kind::kRepeat;
  const std::string* cap = nullptr;  // kRepeat, kParam: the string
  int repeat = 0;                    // kRepeat: how many times
  int param1 = 0;                    // kParam: the parameters
  int param2 = 0;
  int row = 0;  // kRewrite: the cells of row from from_col to to_col - 1
  int from_col = 0;
  int to_col = 0;
  std::size_t expanded = 0;  // kExpanded: the bytes' place in the painter's list
  std::size_t size = 0;      // 0: the part is not available (or moves nowhere)
};

MovePart Repeated(const std::string& s, int n) {
  MovePart part{MovePart::Kind::kRepeat, &s};
  part.repeat = n;
  part.size = s.size() * static_cast<std::size_t>(n);
  return part;
}

void KeepShorter(std::optional<MovePart>& best, const MovePart& candidate) {
  if (candidate.size == 0) return;
  if (!best || candidate.size < best->size) best = candidate;
}

// A whole cursor move: up to three parts in order.
struct Move {
  std::array<MovePart, 3> parts;
  int count = 0;
  std::size_t size = 0;

  Move(std::initializer_list<MovePart> list) {
    for (const MovePart& part : list) {
      parts[static_cast<std::size_t>(count++)] = part;
      size += part.size;
    }
  }
};

void KeepShorter(std::optional<Move>& best, const Move& candidate) {
  if (candidate.size == 0) return;
  if (!best || candidate.size < best->size) best = candidate;
}

// The length of a cell's glyph (CellGlyph's bytes).
std::size_t GlyphLength(const TerminalCaps& caps, std::uint8_t ch) {
  return caps.utf8 ? caps.glyphs->utf8[ch].length : 1;
}

class Painter {
 public:
  Painter(const TerminalCaps& caps, ShownScreen& shown, std::string& out)
      : caps_(caps),
        s_(shown),
        out_(out),
        cup_(caps.cup),
        cuu_(caps.cuu),
        cud_(caps.cud),
        cuf_(caps.cuf),
        cub_(caps.cub),
        hpa_(caps.hpa),
        vpa_(caps.vpa) {}

  std::size_t Index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(s_.cols) + static_cast<std::size_t>(col);
  }

  void SetPen(const Pen& target) {
    if (s_.pen_known && s_.pen == target) return;
    std::string seq;
    Pen current = s_.pen;
    const bool reset = !s_.pen_known || (current.bold && !target.bold) || (current.blink && !target.blink) ||
                       (current.reverse && !target.reverse) || (current.fg >= 0 && target.fg < 0) ||
                       (current.bg >= 0 && target.bg < 0);
    if (reset) {
      seq += caps_.sgr0;
      current = Pen{};
      // Some terminals' reset also selects the normal character set.
      if (!caps_.utf8) s_.line_drawing = -1;
    }
    if (target.bold && !current.bold) seq += caps_.bold;
    if (target.blink && !current.blink) seq += caps_.blink;
    if (target.reverse && !current.reverse) seq += caps_.reverse;
    if (target.fg >= 0 && target.fg != current.fg) seq += Param(caps_.setaf, target.fg);
    if (target.bg >= 0 && target.bg != current.bg) seq += Param(caps_.setab, target.bg);
    out_ += JoinSgr(seq);
    s_.pen = target;
    s_.pen_known = true;
  }

  void SetLineDrawing(bool on) {
    if (caps_.utf8 || s_.line_drawing == (on ? 1 : 0)) return;
    out_ += on ? caps_.smacs : caps_.rmacs;
    s_.line_drawing = on ? 1 : 0;
  }

  std::optional<MovePart> Vertical(int from, int to) {
    if (from == to) return MovePart{};
    std::optional<MovePart> best;
    if (to > from) {
      KeepShorter(best, Repeated(caps_.cud1, to - from));
      KeepShorter(best, Parameterised(caps_.cud, cud_, to - from));
    } else {
      KeepShorter(best, Repeated(caps_.cuu1, from - to));
      KeepShorter(best, Parameterised(caps_.cuu, cuu_, from - to));
    }
    KeepShorter(best, Parameterised(caps_.vpa, vpa_, to));
    return best;
  }

  // Rewriting cells (row, from..to-1) as they are, when the pen and the
  // character set in effect show them unchanged; size 0 when they do not.
  MovePart Rewrite(int row, int from, int to) const {
    MovePart part{MovePart::Kind::kRewrite};
    part.row = row;
    part.from_col = from;
    part.to_col = to;
    if (to - from > kMaxRewrite || !s_.pen_known || row >= s_.rows || to > s_.cols) return part;
    std::size_t size = 0;
    for (int col = from; col < to; ++col) {
      const std::size_t i = Index(row, col);
      if (!s_.known[i]) return part;
      const std::uint8_t ch = s_.cells[i * 2];
      const Pen want = PenFor(caps_, s_.cells[i * 2 + 1]);
      if (IsBlank(ch) ? !SameBackground(s_.pen, want) : !(s_.pen == want)) return part;
      if (!caps_.utf8 && s_.line_drawing != (FromLineDrawingSet(ch) ? 1 : 0)) return part;
      size += GlyphLength(caps_, ch);
    }
    part.size = size;
    return part;
  }

  // Whether the character set in effect shows ch from the line-drawing set.
  bool FromLineDrawingSet(std::uint8_t ch) const {
    bool line_drawing = false;
    (void)CellGlyph(caps_, ch, line_drawing);
    return line_drawing;
  }

  // Measured without expanding where the string's form allows; else
  // expanded once, here, and kept for the move that is chosen.
  MovePart Parameterised(const std::string& cap, const PlainForm& form, int a, int b = 0) {
    MovePart part{MovePart::Kind::kParam, &cap};
    if (const std::optional<std::size_t> size = form.Length(a, b)) {
      part.param1 = a;
      part.param2 = b;
      part.size = *size;
      return part;
    }
    expanded_.push_back(Param(cap, a, b));
    part.kind = MovePart::Kind::kExpanded;
    part.expanded = expanded_.size() - 1;
    part.size = expanded_.back().size();
    return part;
  }

  void Append(const MovePart& part) {
    switch (part.kind) {
      case MovePart::Kind::kRepeat:
        for (int i = 0; i < part.repeat; ++i) out_ += *part.cap;
        break;
      case MovePart::Kind::kParam: out_ += Param(*part.cap, part.param1, part.param2); break;
      case MovePart::Kind::kExpanded: out_ += expanded_[part.expanded]; break;
      case MovePart::Kind::kRewrite:
        for (int col = part.from_col; col < part.to_col; ++col) {
          bool line_drawing = false;
          out_ += CellGlyph(caps_, s_.cells[Index(part.row, col) * 2], line_drawing);
        }
        break;
    }
  }

  std::optional<MovePart> Horizontal(int row, int from, int to) {
    if (from == to) return MovePart{};
    std::optional<MovePart> best;
    if (to > from) {
      KeepShorter(best, Repeated(caps_.cuf1, to - from));
      KeepShorter(best, Parameterised(caps_.cuf, cuf_, to - from));
      // Each rewritten cell takes a byte at least.
      if (!best || static_cast<std::size_t>(to - from) < best->size) KeepShorter(best, Rewrite(row, from, to));
    } else {
      KeepShorter(best, Repeated(caps_.cub1, from - to));
      KeepShorter(best, Parameterised(caps_.cub, cub_, from - to));
    }
    KeepShorter(best, Parameterised(caps_.hpa, hpa_, to));
    return best;
  }

  // Sends the shortest move; of equal ones, the first tried.
  void MoveTo(int row, int col) {
    if (s_.cursor_row == row && s_.cursor_col == col) return;
    expanded_.clear();
    std::optional<Move> best;
    KeepShorter(best, Move{Parameterised(caps_.cup, cup_, row, col)});
    if (row == 0 && col == 0) KeepShorter(best, Move{Repeated(caps_.home, 1)});
    if (s_.cursor_row >= 0) {
      const std::optional<MovePart> v = Vertical(s_.cursor_row, row);
      if (v) {
        if (s_.cursor_col >= 0) {
          if (const std::optional<MovePart> h = Horizontal(row, s_.cursor_col, col)) KeepShorter(best, Move{*v, *h});
        }
        // A carriage return also ends a pending wrap at the right margin.
        if (!caps_.cr.empty()) {
          if (const std::optional<MovePart> h = Horizontal(row, 0, col)) {
            KeepShorter(best, Move{Repeated(caps_.cr, 1), *v, *h});
          }
        }
      }
    }
    if (best) {
      for (int i = 0; i < best->count; ++i) Append(best->parts[static_cast<std::size_t>(i)]);
    }
    s_.cursor_row = row;
    s_.cursor_col = col;
  }

  // Writes one cell's character at the cursor in the pen in effect.
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    const bool last_cell = row == s_.term_rows - 1 && col == s_.term_cols - 1;
    const bool scrolls = last_cell && caps_.auto_margins && !caps_.eat_newline;
    if (scrolls && (caps_.rmam.empty() || caps_.smam.empty())) return;  // left as it is, unknown
    bool line_drawing = false;
    const std::string glyph = CellGlyph(caps_, ch, line_drawing);
    SetLineDrawing(line_drawing);
    if (scrolls) out_ += caps_.rmam;
    out_ += glyph;
    if (scrolls) out_ += caps_.smam;
    const std::size_t i = Index(row, col);
    s_.cells[i * 2] = ch;
    s_.cells[i * 2 + 1] = attr;
    s_.known[i] = 1;
    if (col + 1 < s_.term_cols) {
      s_.cursor_col = col + 1;
    } else if (caps_.auto_margins && !caps_.eat_newline && !scrolls) {
      s_.cursor_row = -1;
      s_.cursor_col = -1;
    } else if (caps_.auto_margins) {
      s_.cursor_col = -1;  // waiting to wrap
    }
  }

  void ShowCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    MoveTo(row, col);
    const Pen want = PenFor(caps_, attr);
    if (!IsBlank(ch) || !s_.pen_known || !SameBackground(s_.pen, want)) SetPen(want);
    Put(row, col, ch, attr);
  }

  // An erase leaves blanks in the pen's background colour, on terminals that
  // erase in colour at all; never in reverse video.
  bool ErasesIn(const Pen& pen) const { return caps_.back_colour_erase && !pen.reverse; }

  // Erases from (row, col) to the end of the page row, when the rest of it is
  // blank in one background and erasing is cheaper than writing: to the end
  // of the line where the page is as wide as the terminal, else the cells
  // up to the page's edge only, so that nothing right of the page is painted.
  bool TryEraseLine(const DisplayedPage& page, int row, int col) {
    const bool to_line_end = s_.term_cols == page.cols;
    const std::uint8_t attr = page.Attr(row, col);
    if (!ErasesIn(PenFor(caps_, attr)) || (to_line_end ? caps_.el : caps_.ech).empty()) return false;
    int changed = 0;
    for (int c = col; c < page.cols; ++c) {
      if (!IsBlank(page.Char(row, c)) || !SameLook(caps_, 0x20, attr, 0x20, page.Attr(row, c))) return false;
      const std::size_t i = Index(row, c);
      if (!s_.known[i] || !SameLook(caps_, s_.cells[i * 2], s_.cells[i * 2 + 1], 0x20, attr)) ++changed;
    }
    if (changed < 4) return false;
    MoveTo(row, col);
    const Pen want = PenFor(caps_, attr);
    if (!s_.pen_known || !SameBackground(s_.pen, want)) SetPen(want);
    out_ += to_line_end ? caps_.el : Param(caps_.ech, page.cols - col);
    for (int c = col; c < page.cols; ++c) {
      const std::size_t i = Index(row, c);
      s_.cells[i * 2] = 0x20;
      s_.cells[i * 2 + 1] = attr;
      s_.known[i] = 1;
    }
    return true;
  }

  // Clears the whole terminal: in the page's commonest attribute where the
  // page fills the terminal, else in the terminal's default colours, so that
  // nothing outside the page is painted.
  void Clear(const DisplayedPage& page) {
    std::array<int, 256> counts{};
    for (std::size_t i = 1; i < page.cells.size(); i += 2) ++counts[page.cells[i]];
    std::uint8_t attr = 0;
    for (int a = 0; a < 256; ++a) {
      if (counts[static_cast<std::size_t>(a)] > counts[attr]) attr = static_cast<std::uint8_t>(a);
    }
    s_.rows = page.rows;
    s_.cols = page.cols;
    const std::size_t n = static_cast<std::size_t>(page.rows) * static_cast<std::size_t>(page.cols);
    s_.cells.assign(n * 2, 0);
    s_.known.assign(n, 0);
    if (caps_.clear.empty()) return;
    const bool fills = s_.term_rows == page.rows && s_.term_cols == page.cols;
    SetPen(fills ? PenFor(caps_, attr) : Pen{});
    out_ += caps_.clear;
    s_.cursor_row = 0;
    s_.cursor_col = 0;
    if (!fills || !ErasesIn(s_.pen)) return;  // blanks in the terminal's own colours
    // Every cell is now a blank in attr: one pair, then doubled.
    if (n == 0) return;
    s_.cells[0] = 0x20;
    s_.cells[1] = attr;
    for (std::size_t done = 2; done < n * 2; done *= 2) {
      std::memcpy(s_.cells.data() + done, s_.cells.data(), std::min(done, n * 2 - done));
    }
    std::fill(s_.known.begin(), s_.known.end(), 1);
  }

  // The first column from col on (cols where there is none) whose cell is
  // not known to hold exactly the page's bytes: the cells before it need
  // nothing sent.
  int NextUnshown(const DisplayedPage& page, int row, int col, int cols) const {
    std::size_t i = Index(row, col);
    const std::uint8_t* shown = s_.cells.data();
    const std::uint8_t* wanted = page.cells.data();
    for (; col < cols; ++col, ++i) {
      if (s_.known[i] == 0 || shown[i * 2] != wanted[i * 2] || shown[i * 2 + 1] != wanted[i * 2 + 1]) break;
    }
    return col;
  }

  // True when the first cols cells of the row are known and hold exactly the
  // page's bytes, so that the row needs nothing sent.
  bool RowShown(const DisplayedPage& page, int row, int cols) const {
    const std::size_t first = Index(row, 0);
    const auto count = static_cast<std::size_t>(cols);
    if (count == 0) return true;
    return std::memchr(s_.known.data() + first, 0, count) == nullptr &&
           std::memcmp(s_.cells.data() + first * 2, page.cells.data() + first * 2, count * 2) == 0;
  }

 private:
  const TerminalCaps& caps_;
  ShownScreen& s_;
  std::string& out_;
  // The cursor movements, each read once for its length.
  const PlainForm cup_, cuu_, cud_, cuf_, cub_, hpa_, vpa_;
  std::vector<std::string> expanded_;  // the current move's expanded parts
};

}  // namespace

int TerminalColour(int pc_colour) { return kPcToTerminal[static_cast<std::size_t>(pc_colour & 7)]; }

Pen PenFor(const TerminalCaps& caps, std::uint8_t attr) {
  Pen pen;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (caps.colours >= 8) {
    pen.fg = TerminalColour(fg);
    pen.bg = TerminalColour(bg);
    if (fg & 8) {
      if (caps.colours >= 16) {
        pen.fg += 8;
      } else {
        pen.bold = !caps.bold.empty();
      }
    }
  } else {
    pen.bold = (fg & 8) != 0 && !caps.bold.empty();
    pen.reverse = bg != 0 && !caps.reverse.empty();
  }
  pen.blink = (attr & 0x80) != 0 && !caps.blink.empty();
  return pen;
}

void ForgetScreen(ShownScreen& shown) {
  shown.rows = 0;
  shown.cols = 0;
  shown.cells.clear();
  shown.known.clear();
  shown.cursor_row = -1;
  shown.cursor_col = -1;
  shown.pen_known = false;
  shown.line_drawing = -1;
  shown.cursor_visible = -1;
}

std::string CellGlyph(const TerminalCaps& caps, std::uint8_t ch, bool& line_drawing) {
  line_drawing = false;
  std::string out;
  const GlyphTable& glyphs = *caps.glyphs;
  if (caps.utf8) {
    out.append(glyphs.utf8[ch].bytes, glyphs.utf8[ch].length);
    return out;
  }
  if (const char letter = glyphs.line_drawing[ch]; letter != 0) {
    const char shown = caps.line_drawing[static_cast<unsigned char>(letter)];
    if (shown > 0x20 && shown < 0x7F) {
      line_drawing = true;
      out += shown;
      return out;
    }
  }
  out += glyphs.ascii[ch];
  return out;
}

void DrawPage(const TerminalCaps& caps, ShownScreen& shown, const DisplayedPage& page, std::string& out) {
  Painter painter(caps, shown, out);
  if (!page.cursor_visible && shown.cursor_visible != 0 && !caps.civis.empty()) {
    out += caps.civis;
    shown.cursor_visible = 0;
  }
  if (shown.rows != page.rows || shown.cols != page.cols) painter.Clear(page);
  const int cols = std::min(page.cols, shown.term_cols);
  for (int row = 0; row < page.rows && row < shown.term_rows; ++row) {
    if (painter.RowShown(page, row, cols)) continue;
    for (int col = 0; col < cols; ++col) {
      col = painter.NextUnshown(page, row, col, cols);
      if (col == cols) break;
      const std::size_t i = painter.Index(row, col);
      const std::uint8_t ch = page.Char(row, col);
      const std::uint8_t attr = page.Attr(row, col);
      if (shown.known[i] != 0 && SameLook(caps, shown.cells[i * 2], shown.cells[i * 2 + 1], ch, attr)) continue;
      if (IsBlank(ch) && painter.TryEraseLine(page, row, col)) break;
      painter.ShowCell(row, col, ch, attr);
    }
  }
  if (page.cursor_visible) {
    const int row = std::min(std::max(page.cursor_row, 0), shown.term_rows - 1);
    const int col = std::min(std::max(page.cursor_col, 0), shown.term_cols - 1);
    painter.MoveTo(row, col);
    if (shown.cursor_visible != 1) {
      out += caps.cnorm;
      shown.cursor_visible = 1;
    }
  }
}

std::string RestoreSequence(const TerminalCaps& caps) {
  std::string out = caps.sgr0;
  if (!caps.utf8) out += caps.rmacs;
  out += caps.cnorm;
  return out;
}

std::string JoinSgr(const std::string& s) {
  // Fewer than two sequences: nothing to join.
  const std::size_t first = s.find("\x1b[");
  if (first == std::string::npos || s.find("\x1b[", first + 2) == std::string::npos) return s;
  std::string out;
  std::size_t joined_end = std::string::npos;  // out.size() just after the last SGR written
  bool joined_empty = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        const std::string_view params = std::string_view(s).substr(i + 2, j - i - 2);
        if (joined_end == out.size()) {
          out.pop_back();
          if (joined_empty) out += '0';
          out += ';';
          out += params.empty() ? std::string_view("0") : params;
          out += 'm';
          joined_empty = false;
        } else {
          out.append(s, i, j - i + 1);
          joined_empty = params.empty();
        }
        joined_end = out.size();
        i = j + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace dbdel
