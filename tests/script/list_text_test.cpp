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
#include <vector>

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
          // The bytes past the name are the one tested too: they must not
          // count.
          std::array<std::uint8_t, kNameCapacity> field{};
          field.fill(static_cast<std::uint8_t>(byte));
          std::memcpy(field.data(), name.data(), length);
          for (const NameEncoding encoding : {NameEncoding::Utf8Glyphs, NameEncoding::AsciiOnly}) {
            const NameCharset charset(encoding, *glyphs);
            const std::string text = NameText(name, charset);
            std::string line;
            AppendListLine(line, 1, name, charset, false);
            ASSERT_EQ(line, text + "\n");
            char written[kListLineRoom];
            ASSERT_EQ(std::string(written, WriteListLine(written, 1, NameField(field), length, charset, false)),
                      text + "\n");
            ASSERT_TRUE(NameTextIs(NameField(field), length, charset, text));
            ASSERT_FALSE(NameTextIs(NameField(field), length, charset, text + "A"));
            ASSERT_FALSE(NameTextIs(NameField(field), length, charset, text.substr(1)));
          }
          std::string json;
          AppendJsonEntry(json, 12, name, *glyphs);
          ASSERT_EQ(json, "{\"record\": 12, \"name\": " +
                              JsonString(NameText(name, NameCharset(NameEncoding::Utf8Glyphs, *glyphs))) +
                              ", \"bytes\": \"" + HexBytes(name) + "\"}");
          char object[kJsonEntryRoom];
          ASSERT_EQ(std::string(object, WriteJsonEntry(object, 12, NameField(field), length, *glyphs)), json);
        }
      }
    }
  }
}

// --remove NAME's match over a run of records agrees with the match of
// each entry in use, and hands out no deleted record: names of each
// length, a length byte above 10, the text's bytes under another length,
// and texts that other bytes may show as.
TEST(ListTextTest, RunMatchAgreesWithEachEntrysMatch) {
  const std::string names[] = {"SALES",
                               "SALE",
                               "SALESX",
                               "A B",
                               "A?B",
                               "A\x01"
                               "B",
                               "ABCDEFGHIJ",
                               "\x80X",
                               ""};
  std::vector<std::uint8_t> bytes;
  std::uint64_t in_use = 0;
  std::int32_t count = 0;
  for (const std::uint8_t length_byte_over : {0, 1, 40}) {
    for (const std::string& name : names) {
      for (const bool deleted : {false, true}) {
        std::array<std::uint8_t, kEntrySize> record{};
        if (deleted) record[1] = 1;
        record[4] = static_cast<std::uint8_t>(name.size() + (name.size() == kNameCapacity ? length_byte_over : 0));
        std::memcpy(record.data() + 5, name.data(), name.size());
        bytes.insert(bytes.end(), record.begin(), record.end());
        if (!deleted) in_use |= std::uint64_t{1} << count;
        ++count;
      }
    }
  }
  ASSERT_LE(count, 64);
  for (const std::string text : {"SALES", "A B", "A?B", "ABCDEFGHIJ", "\u263AB", "", "NONE"}) {
    for (const NameEncoding encoding : {NameEncoding::Utf8Glyphs, NameEncoding::AsciiOnly}) {
      SCOPED_TRACE(text);
      const NameCharset charset(encoding);
      const NameMatch match(text, charset);
      for (const std::int32_t length : {count, count - 1}) {
        const EntryRun run{bytes.data(), 100, length, in_use & (~std::uint64_t{0} >> (64 - length))};
        std::vector<std::int32_t> each;
        run.ForEachInUse([&](const EntryInUseView& e) {
          if (match(e.entry)) each.push_back(e.record);
        });
        std::vector<std::int32_t> by_run;
        match.ForEachMatch(run, [&](const EntryInUseView& e) { by_run.push_back(e.record); });
        EXPECT_EQ(by_run, each);
      }
    }
  }
  // And what matches: only entries in use, of the text's length (a length
  // byte above 10 counting as 10), and of other bytes only where they show
  // as the text.
  struct Case {
    std::string text;
    const NameCharset& charset;
    std::vector<std::int32_t> records;
  };
  const Case cases[] = {
      {"SALES", kUtf8, {100, 118, 136}},      {"SALE", kUtf8, {102, 120, 138}},
      {"ABCDEFGHIJ", kUtf8, {112, 130, 148}}, {"", kUtf8, {116, 134, 152}},
      {"A?B", kUtf8, {108, 126, 144}},        {"A?B", kAscii, {108, 110, 126, 128, 144, 146}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::int32_t> found;
    NameMatch(c.text, c.charset).ForEachMatch(EntryRun{bytes.data(), 100, count, in_use}, [&](const EntryInUseView& e) {
      found.push_back(e.record);
    });
    EXPECT_EQ(found, c.records);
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
