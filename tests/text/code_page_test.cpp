// The code pages' tables from iconv: the glyphs of names written under them,
// the fallbacks that follow the page, and the numbers a run accepts.
#include "text/code_page.h"
#include "support/code_page_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/cp437_glyphs.h"
#include "text/frame_sets.h"

namespace dbdel {
namespace {

using testing::CodePageTable;

TEST(CodePage, GlyphsAndFallbacksFollowThePage) {
  struct Case {
    int page;
    std::uint8_t code;
    char32_t glyph;
    char ascii;
    char line;
  };
  const Case cases[] = {
      {852, 0xAC, U'Č', 'C', 0},
      {852, 0xA6, U'Ž', 'Z', 0},
      {852, 0x8F, U'Ć', 'C', 0},
      {852, 0x80, U'Ç', 'C', 0},
      {852, 0xC4, U'─', '-', 'q'},
      {852, 0xC9, U'╔', '+', 'l'},
      {852, 0xB5, U'Á', 'A', 0},
      {852, 0x41, U'A', 'A', 0},
      {852, 0x01, U'☺', 'o', 0},
      {866, 0x91, U'С', 'S', 0},
      {866, 0x80, U'А', 'A', 0},
      {866, 0xB3, U'│', '|', 'x'},
      {737, 0x80, U'Α', 'A', 0},
      {737, 0x91, U'Σ', 'S', 0},
      {850, 0x9B, U'ø', 'o', 0},
      {869, 0x80, kUndefinedGlyph, '?', 0},
      {857, 0xD5, kUndefinedGlyph, '?', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " code " + std::to_string(c.code));
    const GlyphTable table = CodePageTable(c.page);
    EXPECT_EQ(table.code_page, c.page);
    EXPECT_EQ(table.unicode[c.code], c.glyph);
    EXPECT_EQ(table.ascii[c.code], c.ascii);
    EXPECT_EQ(table.line_drawing[c.code], c.line);
    std::string utf8;
    AppendUtf8(c.glyph, utf8);
    EXPECT_EQ(std::string(table.utf8[c.code].bytes, table.utf8[c.code].length), utf8);
  }
}

// In every page: the low half is the PC's, the glyphs of 80h-FFh are
// distinct, printable and typed back as their codes, and the double frame
// of the program's boxes looks as it does in 437.
TEST(CodePage, EveryPageIsWhole) {
  const GlyphTable& cp437 = Cp437Glyphs();
  for (const int page : kCodePages) {
    SCOPED_TRACE(page);
    if (page == kDefaultCodePage) continue;
    const GlyphTable table = CodePageTable(page);
    std::set<char32_t> seen;
    for (std::size_t code = 0; code < 256; ++code) {
      const char32_t glyph = table.unicode[code];
      EXPECT_TRUE(table.ascii[code] >= 0x20 && table.ascii[code] < 0x7F) << code;
      if (code < 0x80) {
        EXPECT_EQ(glyph, cp437.unicode[code]) << code;
        EXPECT_EQ(table.ascii[code], cp437.ascii[code]) << code;
        continue;
      }
      EXPECT_TRUE(glyph >= 0xA0 && glyph != 0xFFFE) << code;  // no control character
      if (glyph == kUndefinedGlyph) {
        EXPECT_EQ(table.FromUnicode(glyph), std::nullopt);
        continue;
      }
      EXPECT_TRUE(seen.insert(glyph).second) << code;
      EXPECT_EQ(table.FromUnicode(glyph), code);
    }
    for (const std::uint8_t code : kFrameSets[kDoubleFrameStyle - 1]) {
      EXPECT_EQ(table.unicode[code], cp437.unicode[code]) << int(code);
    }
  }
}

TEST(CodePage, Numbers) {
  EXPECT_EQ(AcceptedCodePages(), "437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869");
  for (const int page : kCodePages) EXPECT_EQ(CodePageNumber(std::to_string(page)), page);
  for (const char* text : {"", "999", "x", "12", "0437", "437 ", " 852", "+852", "85", "8520"}) {
    EXPECT_EQ(CodePageNumber(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace dbdel
