// Names as the script mode writes them: never a control character, in any
// locale; JSON that escapes what it must.
#include "script/list_text.h"
#include "text/json_text.h"
#include "text/name_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "text/code_page.h"

namespace dbdel {
namespace {

using namespace std::string_literals;

const NameCharset kUtf8{NameEncoding::Utf8Glyphs};
const NameCharset kAscii{NameEncoding::AsciiOnly};

TEST(ListTextTest, NamesInEachLocale) {
  struct Case {
    std::string bytes;
    std::string utf8;
    std::string ascii;
  };
  const Case cases[] = {
      {"ALPHA", "ALPHA", "ALPHA"},
      {"", "", ""},
      {"A\0B"s, "A B", "A?B"},                                              // 00h: a blank
      {"\x01\x1b\x0a\x0d\x7f", "\u263A\u2190\u25D9\u266A\u2302", "?????"},  // the PC's pictures
      {"\x80\xe1\xff", "\u00C7\u00DF\u00A0", "???"},
      {"a\"b\\c", "a\"b\\c", "a\"b\\c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexBytes(c.bytes));
    EXPECT_EQ(NameText(c.bytes, kUtf8), c.utf8);
    EXPECT_EQ(NameText(c.bytes, kAscii), c.ascii);
  }
}

TEST(ListTextTest, Lines) {
  std::string out;
  AppendListLine(out, 3, "AB", kUtf8, false);
  AppendListLine(out, 25, "\x1b[2J", kAscii, true);
  EXPECT_EQ(out, "AB\n25\t?[2J\n");
}

// Record numbers at each change of their length, in lines and objects.
TEST(ListTextTest, RecordNumbers) {
  for (const std::int32_t record : {1, 9, 10, 99, 100, 101, 999, 1000, 65536, 999999999, 1000000000, 2147483647}) {
    std::string line;
    AppendListLine(line, record, "N", kUtf8, true);
    EXPECT_EQ(line, std::to_string(record) + "\tN\n");
    std::string json;
    AppendJsonEntry(json, record, "N", Cp437Glyphs());
    EXPECT_EQ(json, "{\"record\": " + std::to_string(record) + ", \"name\": \"N\", \"bytes\": \"4e\"}");
  }
}

// The locale is asked once, and only for a name that is not plain ASCII.
int g_asked = 0;
bool AskedForUtf8() {
  ++g_asked;
  return false;
}

TEST(ListTextTest, LocaleAskedOnlyForAnOutsideName) {
  g_asked = 0;
  const NameCharset charset(&AskedForUtf8);
  std::string out;
  AppendListLine(out, 1, "ALPHA", charset, false);
  AppendListLine(out, 2, "A B~", charset, false);
  EXPECT_EQ(g_asked, 0);
  AppendListLine(out, 3, "\x80X", charset, false);
  AppendListLine(out, 4, "\x01", charset, true);
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(out, "ALPHA\nA B~\n?X\n4\t?\n");
}

// The line's and the object's fast paths for printable names take every
// byte the same way as the glyph text, wherever it stands in the name, in
// code page 437 and in one from iconv (which leaves some codes undefined);
// --remove's match agrees with the text and nothing else.
TEST(ListTextTest, LinesAgreeWithTheTextForEveryByte) {
  std::string error;
  const std::optional<GlyphTable> cp869 = IconvGlyphTable(869, error);
  ASSERT_TRUE(cp869) << error;
  for (const GlyphTable* glyphs : {&Cp437Glyphs(), &*cp869}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at = 0; at < 10; ++at) {
        for (const std::size_t length : {at + 1, std::size_t{10}}) {
          SCOPED_TRACE(std::to_string(glyphs->code_page) + ": " + std::to_string(byte) + " at " + std::to_string(at) +
                       " of " + std::to_string(length));
          std::string name(length, 'A');
          name[at] = static_cast<char>(byte);
          std::array<std::uint8_t, kNameCapacity> field{};
          std::memcpy(field.data(), name.data(), length);
          for (const NameEncoding encoding : {NameEncoding::Utf8Glyphs, NameEncoding::AsciiOnly}) {
            const NameCharset charset(encoding, *glyphs);
            const std::string text = NameText(name, charset);
            std::string line;
            AppendListLine(line, 1, name, charset, false);
            ASSERT_EQ(line, text + "\n");
            ASSERT_TRUE(NameTextIs(NameField(field), length, charset, text));
            ASSERT_FALSE(NameTextIs(NameField(field), length, charset, text + "A"));
            ASSERT_FALSE(NameTextIs(NameField(field), length, charset, text.substr(1)));
          }
          std::string json;
          AppendJsonEntry(json, 12, name, *glyphs);
          ASSERT_EQ(json, "{\"record\": 12, \"name\": " +
                              JsonString(NameText(name, NameCharset(NameEncoding::Utf8Glyphs, *glyphs))) +
                              ", \"bytes\": \"" + HexBytes(name) + "\"}");
        }
      }
    }
  }
}

TEST(ListTextTest, Json) {
  EXPECT_EQ(JsonString("a\"b\\c\x01\x1f/"), "\"a\\\"b\\\\c\\u0001\\u001f/\"");
  std::string out;
  AppendJsonEntry(out, 7, "Q\"\x01\xff", Cp437Glyphs());
  EXPECT_EQ(out, "{\"record\": 7, \"name\": \"Q\\\"\u263A\u00A0\", \"bytes\": \"512201ff\"}");
}

}  // namespace
}  // namespace dbdel
