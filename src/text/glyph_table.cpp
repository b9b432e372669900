// A code page's glyphs; see glyph_table.h.
#include "text/glyph_table.h"

#include "text/cp437_glyphs.h"

namespace dbdel {

std::optional<std::uint8_t> GlyphTable::FromUnicode(char32_t ch) const {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
  if (ch == kUndefinedGlyph) return std::nullopt;  // stands for codes a page leaves undefined
  for (unsigned code = 0x80; code < 0x100; ++code) {
    if (unicode[code] == ch) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

void FillDerivedColumns(GlyphTable& table, const std::array<char, 256>& nearest) {
  const GlyphTable& cp437 = Cp437Glyphs();
  for (std::size_t code = 0; code < 0x80; ++code) {
    table.unicode[code] = cp437.unicode[code];
    table.ascii[code] = cp437.ascii[code];
    table.line_drawing[code] = cp437.line_drawing[code];
  }
  for (std::size_t code = 0x80; code < 0x100; ++code) {
    const std::optional<std::uint8_t> in_437 = cp437.FromUnicode(table.unicode[code]);
    if (in_437 && *in_437 >= 0x80) {
      table.ascii[code] = cp437.ascii[*in_437];
      table.line_drawing[code] = cp437.line_drawing[*in_437];
    } else {
      const char near = nearest[code];
      table.ascii[code] = near > 0x20 && near < 0x7F ? near : '?';
      table.line_drawing[code] = 0;
    }
  }
  for (std::size_t code = 0; code < 0x100; ++code) table.utf8[code] = Utf8Form(table.unicode[code]);
}

}  // namespace dbdel
