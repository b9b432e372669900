// The terminal model: a parser over the grid, one sequence or character at a
// time. A sequence or UTF-8 character not yet complete at the end of a Feed
// waits in `pending` for the next one; a strict screen notes it and drops it.
#include "terminal_model/terminal_model.h"

#include <algorithm>

namespace dbdel::terminal_model {
namespace {

constexpr char kEsc = '\x1b';

// The DEC special graphics set, for the letters 0x60 to 0x7E.
constexpr char32_t kLineDrawing[31] = {U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
                                       U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514',
                                       U'\u253C', U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C',
                                       U'\u2524', U'\u2534', U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0',
                                       U'\u2260', U'\u00A3', U'\u00B7'};

void Note(Screen& s, const std::string& problem) {
  if (s.strictness == Strictness::kStrict) s.problems.push_back(problem);
}

Cell Blank(const Screen& s) {
  // Erasing takes the background of the pen and nothing else of it (back
  // colour erase, as xterm and tmux do).
  Cell cell;
  cell.pen.bg = s.pen.bg;
  return cell;
}

Cell& CellAt(Screen& s, int r, int c) { return s.cells[static_cast<std::size_t>(r * s.cols + c)]; }

void ClearCells(Screen& s, int r, int c0, int c1) {
  const Cell blank = Blank(s);
  for (int c = std::max(0, c0); c <= std::min(s.cols - 1, c1); ++c) CellAt(s, r, c) = blank;
}

void ClearRows(Screen& s, int r0, int r1) {
  for (int r = std::max(0, r0); r <= std::min(s.rows - 1, r1); ++r) ClearCells(s, r, 0, s.cols - 1);
}

// Moves rows [first, last] up by n (the top ones are lost), blanking the bottom.
void ScrollUp(Screen& s, int first, int last, int n) {
  for (int k = 0; k < n; ++k) {
    for (int r = first; r < last; ++r) {
      std::copy_n(s.cells.begin() + (r + 1) * s.cols, s.cols, s.cells.begin() + r * s.cols);
    }
    ClearCells(s, last, 0, s.cols - 1);
  }
}

void ScrollDown(Screen& s, int first, int last, int n) {
  for (int k = 0; k < n; ++k) {
    for (int r = last; r > first; --r) {
      std::copy_n(s.cells.begin() + (r - 1) * s.cols, s.cols, s.cells.begin() + r * s.cols);
    }
    ClearCells(s, first, 0, s.cols - 1);
  }
}

void LineFeed(Screen& s) {
  s.wrap_pending = false;
  if (s.row == s.bottom) {
    Note(s, "the screen scrolled");
    ScrollUp(s, s.top, s.bottom, 1);
  } else if (s.row < s.rows - 1) {
    ++s.row;
  }
}

void ReverseIndex(Screen& s) {
  s.wrap_pending = false;
  if (s.row == s.top) {
    ScrollDown(s, s.top, s.bottom, 1);
  } else if (s.row > 0) {
    --s.row;
  }
}

// Moves the cursor to (r, c), kept within rows lo to hi and the columns.
void MoveWithin(Screen& s, int r, int c, int lo, int hi) {
  if (r < lo || r > hi || c < 0 || c >= s.cols) {
    Note(s, "cursor moved off the screen to " + std::to_string(r) + "," + std::to_string(c));
  }
  s.row = std::clamp(r, lo, hi);
  s.col = std::clamp(c, 0, s.cols - 1);
  s.wrap_pending = false;
}

void MoveTo(Screen& s, int r, int c) { MoveWithin(s, r, c, 0, s.rows - 1); }

void PutChar(Screen& s, char32_t ch) {
  if (s.wrap_pending && s.auto_wrap) {
    s.col = 0;
    LineFeed(s);
  }
  CellAt(s, s.row, s.col) = Cell{ch, s.shifted_out ? s.g1_line_drawing : s.g0_line_drawing, s.pen};
  if (s.col == s.cols - 1) {
    s.wrap_pending = true;
  } else {
    ++s.col;
  }
}

// The parameters of a CSI sequence: numbers separated by ';' (or ':'); -1
// where one is left out.
std::vector<int> Params(std::string_view body) {
  std::vector<int> out;
  int value = -1;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      value = std::min(value, 100000);
    } else if (c == ';' || c == ':') {
      out.push_back(value);
      value = -1;
    }
  }
  out.push_back(value);
  return out;
}

int Arg(const std::vector<int>& p, std::size_t i, int fallback) { return i < p.size() && p[i] > 0 ? p[i] : fallback; }

int Arg0(const std::vector<int>& p, std::size_t i) { return i < p.size() && p[i] >= 0 ? p[i] : 0; }

void SelectGraphicRendition(Screen& s, const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i] < 0 ? 0 : p[i];
    switch (v) {
      case 0: s.pen = Pen{}; break;
      case 1: s.pen.bold = true; break;
      case 2: s.pen.dim = true; break;
      case 3: s.pen.italic = true; break;
      case 4: s.pen.underline = true; break;
      case 5:
      case 6: s.pen.blink = true; break;
      case 7: s.pen.reverse = true; break;
      case 8: s.pen.invisible = true; break;
      case 22:
        s.pen.bold = false;
        s.pen.dim = false;
        break;
      case 23: s.pen.italic = false; break;
      case 24: s.pen.underline = false; break;
      case 25: s.pen.blink = false; break;
      case 27: s.pen.reverse = false; break;
      case 28: s.pen.invisible = false; break;
      case 39: s.pen.fg = -1; break;
      case 49: s.pen.bg = -1; break;
      case 38:
      case 48: {
        int colour = -1;
        if (i + 2 < p.size() && p[i + 1] == 5) {
          colour = Arg0(p, i + 2);
          i += 2;
        } else if (i + 4 < p.size() && p[i + 1] == 2) {
          colour = 16;  // direct colour: kept apart from the palette's first 16
          i += 4;
        } else {
          Note(s, "unexpected SGR " + std::to_string(v) + " without its colour");
        }
        (v == 38 ? s.pen.fg : s.pen.bg) = colour;
        break;
      }
      default:
        if (v >= 30 && v <= 37)
          s.pen.fg = v - 30;
        else if (v >= 40 && v <= 47)
          s.pen.bg = v - 40;
        else if (v >= 90 && v <= 97)
          s.pen.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107)
          s.pen.bg = v - 100 + 8;
        else
          Note(s, "unexpected SGR " + std::to_string(v));
        break;
    }
  }
}

// The cursor, its pen with it, kept for a later restore (ESC 7, ESC [ s).
void SaveCursor(Screen& s) {
  s.saved_row = s.row;
  s.saved_col = s.col;
  s.saved_pen = s.pen;
}

void RestoreCursor(Screen& s) {
  MoveTo(s, s.saved_row, s.saved_col);
  s.pen = s.saved_pen;
}

// Modes the model does not keep (mouse reports, bracketed paste, a blinking
// cursor) change nothing it shows, so they are no problem even when strict.
void SetMode(Screen& s, const std::vector<int>& p, bool priv, bool on) {
  if (!priv) return;
  for (int v : p) {
    switch (v) {
      case 1: s.application_cursor_keys = on; break;
      case 7: s.auto_wrap = on; break;
      case 25: s.cursor_visible = on; break;
      case 47:
      case 1047:
      case 1049:
        // The other screen: a fresh one either way, as the program redraws it.
        if (v == 1049 && on) SaveCursor(s);
        ClearRows(s, 0, s.rows - 1);
        break;
      default: break;
    }
  }
}

// ESC [ J: erases below the cursor (0), above it (1) or all (2, 3).
void EraseInDisplay(Screen& s, int mode) {
  s.wrap_pending = false;
  if (mode == 0) {
    ClearCells(s, s.row, s.col, s.cols - 1);
    ClearRows(s, s.row + 1, s.rows - 1);
  } else if (mode == 1) {
    ClearRows(s, 0, s.row - 1);
    ClearCells(s, s.row, 0, s.col);
  } else {
    ClearRows(s, 0, s.rows - 1);
  }
}

// ESC [ K: erases the line right of the cursor (0), left of it (1) or all (2).
void EraseInLine(Screen& s, int mode) {
  s.wrap_pending = false;
  if (mode == 0)
    ClearCells(s, s.row, s.col, s.cols - 1);
  else if (mode == 1)
    ClearCells(s, s.row, 0, s.col);
  else
    ClearCells(s, s.row, 0, s.cols - 1);
}

// ESC [ @ and ESC [ P: n blanks inserted at the cursor, or n cells deleted
// there, the rest of the line moving right or left.
void InsertCells(Screen& s, int n) {
  std::vector<Cell> line(s.cells.begin() + s.row * s.cols, s.cells.begin() + (s.row + 1) * s.cols);
  line.insert(line.begin() + s.col, static_cast<std::size_t>(std::min(n, s.cols - s.col)), Blank(s));
  std::copy_n(line.begin(), s.cols, s.cells.begin() + s.row * s.cols);
}

void DeleteCells(Screen& s, int n) {
  std::vector<Cell> line(s.cells.begin() + s.row * s.cols, s.cells.begin() + (s.row + 1) * s.cols);
  const int k = std::min(n, s.cols - s.col);
  line.erase(line.begin() + s.col, line.begin() + s.col + k);
  line.insert(line.end(), static_cast<std::size_t>(k), Blank(s));
  std::copy_n(line.begin(), s.cols, s.cells.begin() + s.row * s.cols);
}

// ESC [ r: the scrolling region, the cursor home; a region of no rows is ignored.
void SetScrollRegion(Screen& s, const std::vector<int>& p) {
  const int top = Arg(p, 0, 1) - 1;
  const int bottom = Arg(p, 1, s.rows) - 1;
  if (top < bottom && bottom < s.rows) {
    s.top = top;
    s.bottom = bottom;
    MoveTo(s, 0, 0);
  }
}

// The cursor motions (ESC [ A to H, a, d, e, f, `); false for any other final.
bool MoveCursor(Screen& s, char final, const std::vector<int>& p, int n) {
  switch (final) {
    case 'A': MoveWithin(s, s.row - n, s.col, s.row >= s.top ? s.top : 0, s.rows - 1); return true;
    case 'B':
    case 'e': MoveWithin(s, s.row + n, s.col, 0, s.row <= s.bottom ? s.bottom : s.rows - 1); return true;
    case 'C':
    case 'a': MoveTo(s, s.row, s.col + n); return true;
    case 'D': MoveTo(s, s.row, s.col - n); return true;
    case 'E': MoveTo(s, s.row + n, 0); return true;
    case 'F': MoveTo(s, s.row - n, 0); return true;
    case 'G':
    case '`': MoveTo(s, s.row, n - 1); return true;
    case 'd': MoveTo(s, n - 1, s.col); return true;
    case 'H':
    case 'f': MoveTo(s, Arg(p, 0, 1) - 1, Arg(p, 1, 1) - 1); return true;
    default: return false;
  }
}

void Csi(Screen& s, std::string_view body, char final) {
  const bool priv = !body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=');
  const std::string unknown = std::string("unexpected CSI ") + (priv ? std::string(1, body[0]) + " " : "") + final;
  // Intermediate bytes (space, '!', '"', '$', ...) make sequences this model ignores.
  if (body.find_first_of(" !\"#$%&'*+,-./") != std::string_view::npos) {
    Note(s, unknown);
    return;
  }
  const std::vector<int> p = Params(priv ? body.substr(1) : body);
  const int n = Arg(p, 0, 1);
  if (MoveCursor(s, final, p, n)) return;
  switch (final) {
    case 'J':
      if (priv || Arg0(p, 0) > 3)
        Note(s, unknown);
      else
        EraseInDisplay(s, Arg0(p, 0));
      break;
    case 'K':
      if (priv || Arg0(p, 0) > 2)
        Note(s, unknown);
      else
        EraseInLine(s, Arg0(p, 0));
      break;
    case 'X': ClearCells(s, s.row, s.col, s.col + n - 1); break;
    case '@': InsertCells(s, n); break;
    case 'P': DeleteCells(s, n); break;
    case 'L':
      if (s.row >= s.top && s.row <= s.bottom) ScrollDown(s, s.row, s.bottom, n);
      break;
    case 'M':
      if (s.row >= s.top && s.row <= s.bottom) ScrollUp(s, s.row, s.bottom, n);
      break;
    case 'S': ScrollUp(s, s.top, s.bottom, n); break;
    case 'T':
      if (priv)
        Note(s, unknown);
      else
        ScrollDown(s, s.top, s.bottom, n);
      break;
    case 'm':
      if (priv)
        Note(s, unknown);
      else
        SelectGraphicRendition(s, p);
      break;
    case 'h': SetMode(s, p, priv, true); break;
    case 'l': SetMode(s, p, priv, false); break;
    case 'r':
      if (priv)
        Note(s, unknown);
      else
        SetScrollRegion(s, p);
      break;
    case 's': SaveCursor(s); break;
    case 'u': RestoreCursor(s); break;
    case 'n':
      if (!priv && Arg0(p, 0) == 6) {
        s.replies += "\x1b[" + std::to_string(s.row + 1) + ";" + std::to_string(s.col + 1) + "R";
      } else {
        Note(s, unknown);
      }
      break;
    default: Note(s, unknown); break;
  }
}

// The length of the complete sequence that starts with ESC at the front of
// b, 0 when it is not complete yet.
std::size_t EscapeLength(std::string_view b) {
  if (b.size() < 2) return 0;
  const char k = b[1];
  if (k == '[') {
    for (std::size_t i = 2; i < b.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(b[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1;
    }
    return 0;
  }
  if (k == ']' || k == 'P' || k == '_' || k == '^') {
    // Strings end with BEL or ESC backslash.
    for (std::size_t i = 2; i < b.size(); ++i) {
      if (b[i] == '\a') return i + 1;
      if (b[i] == kEsc && i + 1 < b.size() && b[i + 1] == '\\') return i + 2;
    }
    return 0;
  }
  if (k == '(' || k == ')' || k == '*' || k == '+' || k == '#' || k == '%' || k == ' ') return b.size() >= 3 ? 3 : 0;
  return 2;
}

void Escape(Screen& s, std::string_view seq) {
  const char k = seq[1];
  switch (k) {
    case '[': Csi(s, seq.substr(2, seq.size() - 3), seq.back()); break;
    case '(': s.g0_line_drawing = seq[2] == '0'; break;
    case ')': s.g1_line_drawing = seq[2] == '0'; break;
    case '7': SaveCursor(s); break;
    case '8': RestoreCursor(s); break;
    case 'D': LineFeed(s); break;
    case 'E':
      s.col = 0;
      LineFeed(s);
      break;
    case 'M': ReverseIndex(s); break;
    case 'c': {
      Screen fresh = MakeScreen(s.rows, s.cols, s.strictness);
      fresh.bells = s.bells;
      fresh.replies = std::move(s.replies);
      fresh.problems = std::move(s.problems);
      s = std::move(fresh);
      break;
    }
    default:  // ESC = and ESC > (keypad), OSC and the other strings
      Note(s, std::string("unexpected ESC ") + k);
      break;
  }
}

// The length of the UTF-8 character at the front of b, its value in ch; 0
// if it is not complete yet. A byte that starts no character is one U+FFFD.
std::size_t Utf8Length(std::string_view b, char32_t& ch) {
  const unsigned char c = static_cast<unsigned char>(b[0]);
  if (c < 0x80) {
    ch = c;
    return 1;
  }
  const std::size_t n = c < 0xC0 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 0;
  if (n == 0) {
    ch = U'\uFFFD';
    return 1;
  }
  ch = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= b.size()) return 0;
    const unsigned char next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) {
      ch = U'\uFFFD';
      return 1;
    }
    ch = ch << 6 | (next & 0x3F);
  }
  return n;
}

void Control(Screen& s, unsigned char c) {
  switch (c) {
    case '\a': ++s.bells; return;
    case '\b':
      if (s.col > 0) MoveTo(s, s.row, s.col - 1);
      return;
    case '\n': LineFeed(s); return;
    case '\r':
      s.col = 0;
      s.wrap_pending = false;
      return;
    default: break;
  }
  Note(s, "control byte sent raw: " + std::to_string(c));
  switch (c) {
    case '\t': MoveTo(s, s.row, std::min(s.cols - 1, (s.col / 8 + 1) * 8)); break;
    case '\v':
    case '\f': LineFeed(s); break;
    case 0x0E: s.shifted_out = true; break;
    case 0x0F: s.shifted_out = false; break;
    default: break;
  }
}

}  // namespace

Screen MakeScreen(int rows, int cols, Strictness strictness) {
  Screen s;
  s.rows = rows;
  s.cols = cols;
  s.strictness = strictness;
  s.bottom = rows - 1;
  s.cells.assign(static_cast<std::size_t>(rows * cols), Cell{});
  return s;
}

void Feed(Screen& s, std::string_view bytes) {
  s.pending.append(bytes);
  const std::string_view b = s.pending;
  std::size_t at = 0;
  while (at < b.size()) {
    const std::string_view rest = b.substr(at);
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    if (c == kEsc) {
      const std::size_t n = EscapeLength(rest);
      if (n == 0) break;
      Escape(s, rest.substr(0, n));
      at += n;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      Control(s, c);
      ++at;
      continue;
    }
    char32_t ch = 0;
    const std::size_t n = Utf8Length(rest, ch);
    if (n == 0) break;
    if (ch == U'\uFFFD' && n == 1) Note(s, "a byte that is not UTF-8: " + std::to_string(c));
    PutChar(s, ch);
    at += n;
  }
  s.pending.erase(0, at);
  if (s.strictness == Strictness::kStrict && !s.pending.empty()) {
    Note(s, s.pending[0] == kEsc ? "output cut short inside a sequence" : "a UTF-8 character cut short at the end");
    s.pending.clear();
  }
}

char32_t Glyph(const Cell& cell) {
  return cell.line_drawing && cell.ch >= 0x60 && cell.ch <= 0x7E ? kLineDrawing[cell.ch - 0x60] : cell.ch;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string TextAt(const Screen& s, int r, int c, int width) {
  std::string out;
  for (int k = c; k < c + width && k < s.cols; ++k) AppendUtf8(out, Glyph(s.At(r, k)));
  return out;
}

}  // namespace dbdel::terminal_model
