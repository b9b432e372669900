// The strict reader of a journal line's JSON object: what it takes, what it
// refuses, and what it still hands back of a line cut short.
#include "text/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

using namespace std::string_literals;

// The members as "key=value" words: s:TEXT, i:-N, b:true, null.
std::vector<std::string> Words(const JsonObjectReader& reader) {
  // The prefix keeps kinds apart, so the string "1" and the number 1 give s:1 and i:1. The sign is
  // written separately because the magnitude may need all 64 bits.
  std::vector<std::string> words;
  for (const JsonMember& m : reader.members()) {
    std::string value;
    switch (m.kind) {
      case JsonKind::String: value = "s:" + std::string(m.text); break;
      case JsonKind::Integer: value = (m.negative ? "i:-" : "i:") + std::to_string(m.magnitude); break;
      case JsonKind::Boolean: value = m.boolean ? "b:true" : "b:false"; break;
      case JsonKind::Null: value = "null"; break;
    }
    words.push_back(std::string(m.key) + "=" + value);
  }
  return words;
}

TEST(JsonReaderTest, ReadsTheFormatsValues) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"{}", {}},
      {" { } \r", {}},
      {"{\"a\": \"x\", \"b\": 0, \"c\": -12, \"d\": true, \"e\": false, \"f\": null}",
       {"a=s:x", "b=i:0", "c=i:-12", "d=b:true", "e=b:false", "f=null"}},
      {"{\"n\":18446744073709551615}", {"n=i:18446744073709551615"}},
      {"{\"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}", {"s=s:\"\\/\b\f\n\r\t"}},
      {"{\"s\": \"\\u00e9\\u20AC\\ud83d\\ude00\"}", {"s=s:\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}},
      {"{\"s\": \"\\udc80\\udcff\"}", {"s=s:\x80\xff"}},  // the byte escapes
      {"{\"s\": \"\\u0000\"}", {"s=s:"s + '\0'}},
      {"{\"\\u0061\": \"raw \xc3\xa9\"}", {"a=s:raw \xc3\xa9"}},
      {"{\"a\": \"" + std::string(kMaxJsonLineBytes - 9, 'x') + "\"}",
       {"a=s:" + std::string(kMaxJsonLineBytes - 9, 'x')}},
  };
  for (const Case& c : cases) {
    JsonObjectReader reader;
    EXPECT_TRUE(reader.Read(c.line)) << c.line;
    EXPECT_EQ(Words(reader), c.words) << c.line;
  }
}

TEST(JsonReaderTest, RefusesWhatTheFormatDoesNotUse) {
  std::string many = "{";
  // The loop includes kMaxJsonMembers itself, which makes one member too many. The keys are
  // numbered so that the line is not refused for a duplicate instead.
  for (std::size_t i = 0; i <= kMaxJsonMembers; ++i) many += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
  many += "}";
  const std::string bad[] = {
      "",
      "   ",
      "[]",
      "\"x\"",
      "{\"a\": [1]}",
      "{\"a\": {}}",
      "{\"a\": 1.5}",
      "{\"a\": 1e3}",
      "{\"a\": 01}",
      "{\"a\": -}",
      "{\"a\": +1}",
      "{\"a\": 18446744073709551616}",
      "{\"a\": 1, \"a\": 2}",
      "{\"a\": 1,}",
      "{\"a\" 1}",
      "{a: 1}",
      "{\"a\": tru}",
      "{\"a\": True}",
      "{\"a\": 1} x",
      "{\"a\": 1}}",
      "{\"a\": \"x\ty\"}",
      "{\"a\": \"\xe9\"}",
      "{\"a\": \"\xc0\x80\"}",
      "{\"a\": \"\\x\"}",
      "{\"a\": \"\\u12\"}",
      "{\"a\": \"\\ud800\"}",
      "{\"a\": \"\\ud800\\u0041\"}",
      "{\"a\": \"\\udc00\"}",
      "{\"a\": \"\\udc7f\"}",
      "{\"a\": \"x}",
      many,
      "{\"a\": \"" + std::string(kMaxJsonLineBytes - 8, 'x') + "\"}",  // one byte too long
  };
  for (const std::string& line : bad) {
    // A new reader for each line, so that no result depends on the line before.
    JsonObjectReader reader;
    EXPECT_FALSE(reader.Read(line)) << line;
  }
}

// A member counts as whole only once a comma or the closing brace follows its value, since a cut
// could have fallen inside it. A second member with the same key is the fault itself, so the first
// one stays. Text after the closing brace fails the line but takes nothing away from the members.
TEST(JsonReaderTest, HandsBackTheMembersReadWholeBeforeAFault) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"{\"event\": \"removal\", \"dir\": \"/a\", \"rec", {"event=s:removal", "dir=s:/a"}},
      {"{\"event\": \"removal\", \"dir\": \"/a\"", {"event=s:removal"}},  // no comma after it yet
      {"{\"event\": \"removal\", \"dir\": \"/a", {"event=s:removal"}},
      {"{\"record\": 12", {}},  // 12 may be the start of 123
      {"{\"record\": 12 ,", {"record=i:12"}},
      {"{\"a\": 1, \"a\": 2}", {"a=i:1"}},
      {"{\"a\": 1, \"b\": 2} x", {"a=i:1", "b=i:2"}},
      {"{\"a\": \"x\"y", {}},
  };
  for (const Case& c : cases) {
    JsonObjectReader reader;
    EXPECT_FALSE(reader.Read(c.line)) << c.line;
    EXPECT_EQ(Words(reader), c.words) << c.line;
  }
}

// The reader passes over plain bytes eight at a time: each byte that is not
// plain is seen wherever it stands.
TEST(JsonReaderTest, SeesEveryByteWhereverItStands) {
  JsonObjectReader reader;
  for (int byte = 0; byte < 256; ++byte) {
    // What makes the others fail differs: a raw control byte is not allowed, a quote ends the
    // string early, a backslash starts an escape that is wrong here, and a lone byte from 80h up
    // is broken UTF-8. DEL (7Fh) counts as plain.
    const bool plain = byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
    // Twenty bytes hold two full groups of eight and four left over, so both the grouped and the
    // single steps meet the byte.
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'a');
      text[at] = static_cast<char>(byte);
      const std::string line = "{\"k\": \"" + text + "\"}";
      ASSERT_EQ(reader.Read(line), plain) << byte << " at " << at;
      if (plain) {
        ASSERT_EQ(reader.members()[0].text, text);
      }
    }
  }
}

// One reader takes three lines. The second breaks off inside its first key, so an empty list shows
// that the members of the first are gone. The third has an escape again, and its text must hold
// the new line feed alone, without the text decoded for the first line.
TEST(JsonReaderTest, KeepsNothingFromTheLineBefore) {
  JsonObjectReader reader;
  ASSERT_TRUE(reader.Read("{\"a\": \"\\u0041long text with an escape\", \"b\": 1}"));
  EXPECT_FALSE(reader.Read("{\"c"));
  EXPECT_TRUE(reader.members().empty());
  ASSERT_TRUE(reader.Read("{\"s\": \"\\n\"}"));
  EXPECT_EQ(Words(reader), std::vector<std::string>{"s=s:\n"});
}

}  // namespace
}  // namespace dbdel
