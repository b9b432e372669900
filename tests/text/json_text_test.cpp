// JSON strings of any bytes and base64: what is written, and that the
// reader gives back exactly the bytes written.
#include "text/json_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "text/json_reader.h"

namespace dbdel {
namespace {

using namespace std::string_literals;

// The bytes a string written by AppendJsonString reads back as.
std::string ReadBack(const std::string& json) {
  const std::string line = "{\"k\": " + json + "}";  // the texts may point into it
  JsonObjectReader reader;
  EXPECT_TRUE(reader.Read(line)) << json;
  // EXPECT_TRUE does not stop the function, so after a failed read the list may be empty and must
  // not be indexed.
  if (reader.members().size() != 1) return "(no member)";
  return std::string(reader.members()[0].text);
}

TEST(JsonStringTest, EscapesWhatItMustAndKeepsUtf8) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"/srv/app data", "\"/srv/app data\""},
      {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {"\x01\x1f\n\t\x7f", "\"\\u0001\\u001f\\u000a\\u0009\\u007f\""},             // C0 and DEL
      {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0085\\u009f\xc2\xa0\""},                  // C1 escaped, U+00A0 kept
      {"\xe2\x80\xae\xe2\x81\xa6\xe2\x80\xaf", "\"\\u202e\\u2066\xe2\x80\xaf\""},  // bidi escaped, U+202F kept
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},  // 2, 3, 4 bytes
      {"\xe9t\xe9", "\"\\udce9t\\udce9\""},                                                  // Latin-1, not UTF-8
      {"\xc3", "\"\\udcc3\""},                                                               // cut short
      {"\xc0\x80", "\"\\udcc0\\udc80\""},                                                    // overlong
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},                                         // a surrogate
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},                              // above 10FFFFh
      {"\xff\x80", "\"\\udcff\\udc80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexBytes(c.bytes));
    EXPECT_EQ(JsonString(c.bytes), c.json);
    EXPECT_EQ(ReadBack(c.json), c.bytes);
  }
}

TEST(JsonStringTest, AnyBytesComeBack) {
  // Every byte alone, after ASCII and inside a UTF-8 character's place, and
  // every pair of bytes.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // The pairs include whole characters such as C3 A9 and broken ones such as C3 41. The x
      // after them shows that a lead byte in second place does not swallow what follows. The brace
      // list also keeps NUL bytes.
      const std::string bytes{static_cast<char>(a), static_cast<char>(b), 'x'};
      std::string json;
      AppendJsonString(json, bytes);
      ASSERT_EQ(ReadBack(json), bytes) << a << " " << b;
    }
  }
  // The fixed seed gives the same strings on each run, and the unsigned arithmetic wraps by
  // definition. The top byte is used because the low bits of such a generator repeat after short
  // periods. Lengths run from 0 to 12.
  std::uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int i = 0; i < round % 13; ++i) {
      seed = seed * 1664525 + 1013904223;
      bytes.push_back(static_cast<char>(seed >> 24));
    }
    ASSERT_EQ(ReadBack(JsonString(bytes)), bytes) << HexBytes(bytes);
  }
}

// A byte to escape at every place of a long run of plain text, where the
// run is scanned many bytes at a time: only that byte is escaped.
TEST(JsonStringTest, EscapesAtEveryPlaceOfALongRun) {
  const std::pair<char, const char*> escapes[] = {
      {'\x7f', "\\u007f"}, {'"', "\\\""}, {'\\', "\\\\"}, {'\x1f', "\\u001f"}, {'\x80', "\\udc80"}};
  for (const auto& [byte, escape] : escapes) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = byte;
      const std::string expected = "\"" + std::string(at, 'a') + escape + std::string(39 - at, 'a') + "\"";
      ASSERT_EQ(JsonString(text), expected) << "byte " << static_cast<int>(byte) << " at " << at;
    }
  }
}

TEST(Base64Test, KnownVectorsBothWays) {
  // RFC 4648's test vectors.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) {
    std::string out;
    AppendBase64(out, bytes);
    EXPECT_EQ(out, text);
    EXPECT_EQ(ReadBase64(text), std::optional<std::string>(bytes));
    EXPECT_EQ(Base64DecodedSize(text), std::string_view(bytes).size()) << text;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (std::size_t length = 0; length <= all.size(); length += 7) {
    std::string out;
    AppendBase64(out, all.substr(0, length));
    EXPECT_EQ(ReadBase64(out), all.substr(0, length)) << length;
    EXPECT_EQ(Base64DecodedSize(out), length);
  }
}

TEST(Base64Test, RefusesAnyOtherForm) {
  for (const char* bad : {"Zg=", "Zg", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zh==", "Zm9=", "Zm9v\n", "Zm 9v",
                          "Zm9-", "Zm9_", "Zg=a"}) {
    EXPECT_FALSE(ReadBase64(bad)) << bad;
    EXPECT_FALSE(Base64DecodedSize(bad)) << bad;
  }
  // A byte outside the alphabet at every place of a long text, where the
  // digits are checked many at a time.
  const std::string good(40, 'A');
  for (const char bad : {'=', '-', '_', ' ', '\x80', '@', '[', '`', '{', ':', '\0'}) {
    for (std::size_t at = 0; at < good.size(); ++at) {
      std::string text = good;
      text[at] = bad;
      if (bad == '=' && at >= good.size() - 2) continue;  // padding, where it may stand
      ASSERT_FALSE(Base64DecodedSize(text)) << static_cast<int>(bad) << " at " << at;
      ASSERT_FALSE(ReadBase64(text)) << static_cast<int>(bad) << " at " << at;
    }
  }
}

}  // namespace
}  // namespace dbdel
