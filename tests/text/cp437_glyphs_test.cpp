#include "text/cp437_glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace dbdel {
namespace {

// The C library's own table of code page 437, one code at a time.
char32_t IconvGlyph(iconv_t cd, std::uint8_t code) {
  char in[1] = {static_cast<char>(code)};
  char32_t out[2] = {0, 0};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  // A code that iconv refuses gives 0, so the comparison still runs for it.
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return 0;
  return out[0];
}

TEST(Cp437Glyphs, UpperHalfMatchesTheCLibrarysTable) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc lacks IBM437";
  for (int code = 0x80; code <= 0xFF; ++code) {
    EXPECT_EQ(Cp437Glyphs().unicode[static_cast<std::size_t>(code)], IconvGlyph(cd, static_cast<std::uint8_t>(code)))
        << "code " << std::hex << code;
  }
  iconv_close(cd);
}

TEST(Cp437Glyphs, ControlCodesShowThePcsPictures) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'},
                        {0x0A, U'◙'}, {0x0D, U'♪'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'},
                        {0x7F, U'⌂'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}};
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyphs().unicode[c.code], c.glyph) << int(c.code);
}

TEST(Cp437Glyphs, AsciiFallbackIsPrintableAsciiEverywhere) {
  for (int code = 0; code < 256; ++code) {
    const char ascii = Cp437Glyphs().ascii.at(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "code " << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(ascii, static_cast<char>(code));
    }
  }
  EXPECT_EQ(Cp437Glyphs().ascii.at(0x82), 'e');  // é
  EXPECT_EQ(Cp437Glyphs().ascii.at(0xCD), '=');  // ═
  EXPECT_EQ(Cp437Glyphs().ascii.at(0x1B), '<');  // ←
}

TEST(Cp437Glyphs, LineDrawingCoversTheBoxCharacters) {
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xC4), 'q');  // ─
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xCD), 'q');  // ═ drawn single
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xC9), 'l');  // ╔
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xBC), 'j');  // ╝
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xBA), 'x');  // ║
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xDB), '0');  // █
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0xDC), 0);    // ▄ has none
  EXPECT_EQ(Cp437Glyphs().line_drawing.at(0x41), 0);
}

TEST(Cp437Glyphs, TypedCharactersComeBackAsTheirCodes) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    EXPECT_EQ(Cp437Glyphs().FromUnicode(Cp437Glyphs().unicode[static_cast<std::size_t>(code)]), code);
  }
  EXPECT_EQ(Cp437Glyphs().FromUnicode(U'é'), 130);
  EXPECT_EQ(Cp437Glyphs().FromUnicode(U'a'), 'a');
  EXPECT_EQ(Cp437Glyphs().FromUnicode(U'€'), std::nullopt);
  EXPECT_EQ(Cp437Glyphs().FromUnicode(U'☺'), std::nullopt);  // a picture, not a character
}

TEST(Cp437Glyphs, Utf8FormsAreTheGlyphs) {
  for (std::size_t code = 0; code < 256; ++code) {
    std::string out;
    AppendUtf8(Cp437Glyphs().unicode[code], out);
    EXPECT_EQ(std::string(Cp437Glyphs().utf8[code].bytes, Cp437Glyphs().utf8[code].length), out) << code;
  }
}

TEST(Cp437Glyphs, Utf8Encoding) {
  struct Case {
    char32_t ch;
    const char* bytes;
  };
  // One case for each encoded length, from one byte to four.
  const Case cases[] = {{U'A', "A"}, {U'é', "\xC3\xA9"}, {U'═', "\xE2\x95\x90"}, {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(c.ch, out);
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
}  // namespace dbdel
