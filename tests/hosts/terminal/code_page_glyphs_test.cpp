// The terminal host in another code page: each cell shows its byte's glyph
// in that page (its ASCII fallback or line letter without UTF-8), and a
// typed letter becomes that page's byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/terminal/ansi_caps.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_output.h"
#include "hosts/terminal/terminal_caps.h"
#include "support/code_page_tables.h"
#include "text/code_page.h"

namespace dbdel {
namespace {

using testing::CodePageTable;

TEST(CodePageGlyphs, CellsShowThePagesGlyphs) {
  const GlyphTable cp852 = CodePageTable(852);
  const GlyphTable cp866 = CodePageTable(866);
  struct Case {
    const GlyphTable* glyphs;
    bool utf8;
    std::uint8_t ch;
    std::string shown;
    bool line_drawing;
  };
  const Case cases[] = {
      {&cp852, true, 0xAC, "Č", false},  {&cp852, false, 0xAC, "C", false}, {&cp852, true, 0xC4, "─", false},
      {&cp852, false, 0xC4, "q", true},  {&cp852, false, 0xB5, "A", false}, {&cp866, true, 0x91, "С", false},
      {&cp866, false, 0x91, "S", false}, {&cp866, false, 0xBA, "x", true},  {&cp852, true, 0x01, "☺", false},
      {&cp852, false, 0x41, "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.glyphs->code_page) + (c.utf8 ? " UTF-8 " : " ASCII ") + std::to_string(c.ch));
    TerminalCaps caps = testing::AnsiCaps(16, true, c.utf8);
    caps.line_drawing['q'] = 'q';
    caps.line_drawing['x'] = 'x';
    caps.glyphs = c.glyphs;
    bool line_drawing = false;
    EXPECT_EQ(CellGlyph(caps, c.ch, line_drawing), c.shown);
    EXPECT_EQ(line_drawing, c.line_drawing);
  }
}

TEST(CodePageGlyphs, TypedLettersBecomeThePagesBytes) {
  const GlyphTable cp852 = CodePageTable(852);
  KeyTable table = MakeKeyTable(0x7F);
  table.glyphs = &cp852;
  struct Case {
    std::string_view typed;
    std::optional<std::uint16_t> word;
  };
  const Case cases[] = {{"Č", 0xAC}, {"Ž", 0xA6}, {"Ç", 0x80}, {"¼", std::nullopt}, {"С", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    const DecodedKey key = DecodeKey(table, c.typed, true);
    EXPECT_EQ(key.length, c.typed.size());
    if (c.word) {
      EXPECT_EQ(key.kind, DecodedKey::Kind::kKey);
      EXPECT_EQ(key.word, *c.word);
    } else {
      EXPECT_EQ(key.kind, DecodedKey::Kind::kDropped);
    }
  }
}

}  // namespace
}  // namespace dbdel
