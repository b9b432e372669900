// What the terminal can do, from its terminfo description: the strings for
// moving the cursor, erasing, colours and attributes, the line-drawing set,
// the cursor's visibility, the bell and the alternate screen, and the strings
// its keys send.
//
// Parameterised strings are kept in terminfo's form and expanded by Param;
// every other string is ready to send (delay padding taken out). Nothing here
// writes to the terminal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace dbdel {

struct TerminalCaps {
  std::string name;                           // the description's name
  bool utf8 = true;                           // the locale's character set is UTF-8
  const GlyphTable* glyphs = &Cp437Glyphs();  // the code page's glyphs of the page's bytes
  int colours = 0;                            // 0: none usable
  int rows = 24;                              // $LINES and $COLUMNS, else the description's size,
  int cols = 80;                              // for when the terminal cannot tell its own
  bool back_colour_erase = false;
  bool auto_margins = false;  // writing the last column wraps...
  bool eat_newline = false;   // ...but only at the next character
  // Ready strings.
  std::string cr, home, clear, el, sgr0, bold, blink, reverse, civis, cnorm;
  std::string cuu1, cud1, cuf1, cub1;
  std::string smacs, rmacs, enacs, smam, rmam, bel;
  std::string smcup, rmcup;  // to the alternate screen and back; empty: none
  // Parameterised strings.
  std::string cup, cuu, cud, cuf, cub, hpa, vpa, ech, setaf, setab;
  // The terminal's character for each line-drawing letter, 0 where it has none.
  std::array<char, 128> line_drawing{};
  std::vector<KeySequence> keys;  // the strings its keys send, as far as described
};

// Expands a parameterised string; empty when the string is.
std::string Param(const std::string& cap, int a, int b = 0);

// The length of Param(cap, a, b) without expanding it, where cap holds only
// plain characters, %%, %i and %p1 or %p2 each printed at once by %d (the
// cursor movements of common terminals); nullopt for any other string.
std::optional<std::size_t> ParamLength(const std::string& cap, int a, int b = 0);

// A parameterised string's plain form read once, so that its length for any
// parameters is told without reading the string again: Length(a, b) is
// ParamLength(cap, a, b).
class PlainForm {
 public:
  explicit PlainForm(const std::string& cap);
  std::optional<std::size_t> Length(int a, int b = 0) const;

 private:
  bool plain_ = false;
  std::size_t fixed_ = 0;  // characters sent as they are
  int increment_ = 0;      // 1 after %i
  int prints_a_ = 0;       // how often each parameter is printed
  int prints_b_ = 0;
};

// Reads the description of terminal type term. On failure, error says why
// (unknown type, no usable cursor addressing).
std::optional<TerminalCaps> LoadTerminalCaps(const char* term, bool utf8, std::string& error);

// A description that serves the tests: the ANSI forms of an xterm-like
// terminal with the given colours, erase behaviour and character set.
TerminalCaps AnsiCaps(int colours, bool back_colour_erase, bool utf8);

}  // namespace dbdel
