// What the terminal can do, from its terminfo description: the strings for
// moving the cursor, erasing, colours and attributes, the line-drawing set,
// the cursor's visibility, the bell and the alternate screen, and the strings
// its keys send; and the one table of the capabilities the program reads.
//
// Parameterised strings are kept in terminfo's form and expanded by Param;
// every other string is ready to send (delay padding taken out). Nothing here
// writes to the terminal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminfo.h"
#include "pc/bios_keys.h"

namespace dbdel {

struct TerminalCaps {
  std::string name;                           // the terminal type's name
  bool utf8 = true;                           // the locale's character set is UTF-8
  const GlyphTable* glyphs = &Cp437Glyphs();  // the code page's glyphs of the page's bytes
  int colours = 0;                            // 0: none usable
  int rows = 24;                              // $LINES and $COLUMNS, else the description's size,
  int cols = 80;                              // for when the terminal cannot tell its own
  bool back_colour_erase = false;
  bool auto_margins = false;  // writing the last column wraps...
  bool eat_newline = false;   // ...but only at the next character
  bool generic = false;       // a type that names no terminal (a modem line, a network)
  bool no_screen = false;     // a terminal without a screen
  // Ready strings.
  std::string cr, home, clear, el, sgr0, bold, blink, reverse, civis, cnorm;
  std::string cuu1, cud1, cuf1, cub1;
  std::string smacs, rmacs, enacs, smam, rmam, bel;
  std::string smcup, rmcup;  // to the alternate screen and back; empty: none
  // Parameterised strings.
  std::string cup, cuu, cud, cuf, cub, hpa, vpa, ech, setaf, setab;
  std::string acsc;  // pairs of a line-drawing letter and the terminal's character for it
  // The terminal's character for each line-drawing letter, 0 where it has none.
  std::array<char, 128> line_drawing{};
  std::vector<KeySequence> keys;  // the strings its keys send, as far as described
};

// One standard capability the program reads: its terminfo name, its place
// in the standard order of its kind, and where its value goes: a member of
// TerminalCaps, or, for a key's string, the BIOS word of the key.
struct CapRow {
  std::string_view name;
  terminfo::Cap cap;
  bool TerminalCaps::*flag = nullptr;
  int TerminalCaps::*number = nullptr;
  std::string TerminalCaps::*text = nullptr;
  std::uint16_t key = 0;
};

namespace cap_rows {
constexpr CapRow Flag(std::string_view name, std::uint16_t index, bool TerminalCaps::*member) {
  return {name, {terminfo::Kind::kFlag, index}, member, nullptr, nullptr, 0};
}
constexpr CapRow Number(std::string_view name, std::uint16_t index, int TerminalCaps::*member) {
  return {name, {terminfo::Kind::kNumber, index}, nullptr, member, nullptr, 0};
}
constexpr CapRow Text(std::string_view name, std::uint16_t index, std::string TerminalCaps::*member) {
  return {name, {terminfo::Kind::kString, index}, nullptr, nullptr, member, 0};
}
constexpr CapRow Key(std::string_view name, std::uint16_t index, std::uint16_t word) {
  return {name, {terminfo::Kind::kString, index}, nullptr, nullptr, nullptr, word};
}
}  // namespace cap_rows

// Every capability the program reads, once: the reader of descriptions, the
// built-in descriptions and the tests all go by this table.
inline constexpr CapRow kCapRows[] = {
    cap_rows::Flag("am", 1, &TerminalCaps::auto_margins),
    cap_rows::Flag("xenl", 4, &TerminalCaps::eat_newline),
    cap_rows::Flag("gn", 6, &TerminalCaps::generic),
    cap_rows::Flag("hc", 7, &TerminalCaps::no_screen),
    cap_rows::Flag("bce", 28, &TerminalCaps::back_colour_erase),
    cap_rows::Number("cols", 0, &TerminalCaps::cols),
    cap_rows::Number("lines", 2, &TerminalCaps::rows),
    cap_rows::Number("colors", 13, &TerminalCaps::colours),
    cap_rows::Text("bel", 1, &TerminalCaps::bel),
    cap_rows::Text("cr", 2, &TerminalCaps::cr),
    cap_rows::Text("clear", 5, &TerminalCaps::clear),
    cap_rows::Text("el", 6, &TerminalCaps::el),
    cap_rows::Text("hpa", 8, &TerminalCaps::hpa),
    cap_rows::Text("cup", 10, &TerminalCaps::cup),
    cap_rows::Text("cud1", 11, &TerminalCaps::cud1),
    cap_rows::Text("home", 12, &TerminalCaps::home),
    cap_rows::Text("civis", 13, &TerminalCaps::civis),
    cap_rows::Text("cub1", 14, &TerminalCaps::cub1),
    cap_rows::Text("cnorm", 16, &TerminalCaps::cnorm),
    cap_rows::Text("cuf1", 17, &TerminalCaps::cuf1),
    cap_rows::Text("cuu1", 19, &TerminalCaps::cuu1),
    cap_rows::Text("smacs", 25, &TerminalCaps::smacs),
    cap_rows::Text("blink", 26, &TerminalCaps::blink),
    cap_rows::Text("bold", 27, &TerminalCaps::bold),
    cap_rows::Text("smcup", 28, &TerminalCaps::smcup),
    cap_rows::Text("rev", 34, &TerminalCaps::reverse),
    cap_rows::Text("ech", 37, &TerminalCaps::ech),
    cap_rows::Text("rmacs", 38, &TerminalCaps::rmacs),
    cap_rows::Text("sgr0", 39, &TerminalCaps::sgr0),
    cap_rows::Text("rmcup", 40, &TerminalCaps::rmcup),
    cap_rows::Key("kdch1", 59, keys::kDel),
    cap_rows::Key("kcud1", 61, keys::kDown),
    cap_rows::Key("kf1", 66, keys::FunctionKeyWords(1).plain),
    cap_rows::Key("kf10", 67, keys::FunctionKeyWords(10).plain),
    cap_rows::Key("kf2", 68, keys::FunctionKeyWords(2).plain),
    cap_rows::Key("kf3", 69, keys::FunctionKeyWords(3).plain),
    cap_rows::Key("kf4", 70, keys::FunctionKeyWords(4).plain),
    cap_rows::Key("kf5", 71, keys::FunctionKeyWords(5).plain),
    cap_rows::Key("kf6", 72, keys::FunctionKeyWords(6).plain),
    cap_rows::Key("kf7", 73, keys::FunctionKeyWords(7).plain),
    cap_rows::Key("kf8", 74, keys::FunctionKeyWords(8).plain),
    cap_rows::Key("kf9", 75, keys::FunctionKeyWords(9).plain),
    cap_rows::Key("khome", 76, keys::kHome),
    cap_rows::Key("kich1", 77, keys::kIns),
    cap_rows::Key("kcub1", 79, keys::kLeft),
    cap_rows::Key("knp", 81, keys::kPgDn),
    cap_rows::Key("kpp", 82, keys::kPgUp),
    cap_rows::Key("kcuf1", 83, keys::kRight),
    cap_rows::Key("kcuu1", 87, keys::kUp),
    cap_rows::Text("cud", 107, &TerminalCaps::cud),
    cap_rows::Text("cub", 111, &TerminalCaps::cub),
    cap_rows::Text("cuf", 112, &TerminalCaps::cuf),
    cap_rows::Text("cuu", 114, &TerminalCaps::cuu),
    cap_rows::Text("vpa", 127, &TerminalCaps::vpa),
    cap_rows::Text("acsc", 146, &TerminalCaps::acsc),
    cap_rows::Key("kcbt", 148, keys::kBackTabWords.plain),
    cap_rows::Text("smam", 151, &TerminalCaps::smam),
    cap_rows::Text("rmam", 152, &TerminalCaps::rmam),
    cap_rows::Text("enacs", 155, &TerminalCaps::enacs),
    cap_rows::Key("kend", 164, keys::kEnd),
    cap_rows::Text("setaf", 359, &TerminalCaps::setaf),
    cap_rows::Text("setab", 360, &TerminalCaps::setab),
};

// The place of the capability of that name; a name outside kCapRows does not compile.
consteval terminfo::Cap CapOf(std::string_view name) {
  for (const CapRow& row : kCapRows) {
    if (row.name == name) return row.cap;
  }
  throw "not a capability the program reads";
}

// The capabilities the description gives, read into a TerminalCaps of type
// name: strings without their delay padding, the size 24 x 80 where it
// gives none, no colours without both colour strings, the line-drawing
// characters from acsc, and what tmux does that its descriptions do not say.
TerminalCaps ReadCaps(const terminfo::Description& description, std::string_view name, bool utf8);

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

}  // namespace dbdel
