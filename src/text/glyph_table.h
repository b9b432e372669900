// The glyphs of one code page, one table per run: for each of the 256 codes
// its Unicode glyph and that glyph's UTF-8 form, the nearest printable ASCII
// character for terminals that cannot show Unicode, and the VT100
// line-drawing letter of a line or shade glyph. Every place that shows a
// byte, or reads a typed character back into one, takes them from here.
//
// 00h-1Fh and 7Fh are the PC's pictures and 20h-7Eh ASCII in every code
// page; only 80h-FFh differ. Code page 437's table is the tree's own
// (text/cp437_glyphs.h), made at compile time; the others are made from the
// C library's iconv at start (text/code_page.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dbdel {

// A glyph's UTF-8 form: length bytes of four (copied four at a time).
struct Utf8Glyph {
  char bytes[4] = {};
  std::uint8_t length = 0;
};

// The glyph of a code the page leaves undefined.
inline constexpr char32_t kUndefinedGlyph = 0xFFFD;

struct GlyphTable {
  int code_page = 437;
  std::array<char32_t, 256> unicode{};
  std::array<Utf8Glyph, 256> utf8{};
  std::array<char, 256> ascii{};  // printable ASCII ('?' where nothing is near)
  // The line-drawing letter ('q' for a horizontal line), 0 where there is none.
  std::array<char, 256> line_drawing{};

  // The code of a typed character: ASCII as itself, a glyph of 80h-FFh as its
  // code; nothing for characters the page does not hold (and for the control
  // pictures, which are not typed as characters).
  std::optional<std::uint8_t> FromUnicode(char32_t ch) const;
};

// The length in bytes of ch's UTF-8 form.
constexpr std::size_t Utf8Length(char32_t ch) {
  const auto u = static_cast<std::uint32_t>(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// The UTF-8 form of ch.
constexpr Utf8Glyph Utf8Form(char32_t ch) {
  const auto u = static_cast<std::uint32_t>(ch);
  Utf8Glyph g;
  g.length = static_cast<std::uint8_t>(Utf8Length(ch));
  // The lead byte's marker and how many continuation bytes follow.
  constexpr std::uint32_t kLead[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  const std::size_t tail = g.length - 1u;
  g.bytes[0] = static_cast<char>(kLead[g.length] | (u >> (6 * tail)));
  for (std::size_t i = 1; i <= tail; ++i) g.bytes[i] = static_cast<char>(0x80 | ((u >> (6 * (tail - i))) & 0x3F));
  return g;
}

// Appends the UTF-8 form of ch.
inline void AppendUtf8(char32_t ch, std::string& out) {
  const Utf8Glyph g = Utf8Form(ch);
  out.append(g.bytes, g.length);
}

// Fills a table whose glyphs of 80h-FFh are set: the low half as in every
// page, the UTF-8 forms, and the ASCII and line-drawing columns of 80h-FFh.
// A glyph that code page 437 holds falls back as it does there (lines to
// their letters, shades, most letters); any other to nearest[code], where
// that is printable ASCII, else to '?'.
void FillDerivedColumns(GlyphTable& table, const std::array<char, 256>& nearest);

}  // namespace dbdel
