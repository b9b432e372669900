#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace dbdel {
namespace {

TEST(DecimalTest, EveryLengthAndTheEnds) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {101, "101"},
      {999999999, "999999999"},
      {1000000000, "1000000000"},
      {-1, "-1"},
      {-100, "-100"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) {
    std::string out = "x";
    AppendDecimal(out, value);
    EXPECT_EQ(out, std::string("x") + text);
  }
  // Each side of every power of ten, where the length changes.
  for (std::uint64_t power = 1, next = 10; power != 0; power = next, next = next > UINT64_MAX / 10 ? 0 : next * 10) {
    for (const std::uint64_t value : {power - 1, power, power + 1}) {
      char text[kMaxDecimalDigits];
      const char* end = WriteDecimal(text, value);
      ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)), std::to_string(value));
    }
  }
  char digits[kMaxDecimalDigits];
  char* end = WriteDecimal(digits, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(std::string(digits, static_cast<std::size_t>(end - digits)), "18446744073709551615");
}

TEST(JsonObjectWriterTest, MembersInTheOneLayout) {
  std::string out;
  JsonObjectWriter object(out);
  object.String<"name">("a\"b");
  object.Number<"ino">(std::numeric_limits<std::uint64_t>::max());
  object.Integer<"record">(-3);
  object.Bool<"kept">(false);
  object.Null<"list">();
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  object.Hex<"bytes">(bytes);
  object.Key<"raw">() += "[]";
  object.Close();
  EXPECT_EQ(out, R"({"name": "a\"b", "ino": 18446744073709551615, "record": -3, "kept": false, "list": null, )"
                 R"("bytes": "00ab7f", "raw": []})");

  std::string empty = "[";
  JsonObjectWriter(empty).Close();
  EXPECT_EQ(empty, "[{}");

  // The pointer form writes the same keys.
  char room[32];
  char* at = WriteJsonKey<"record", true>(room);
  at = WriteJsonKey<"name", false>(at);
  EXPECT_EQ(std::string(room, static_cast<std::size_t>(at - room)), R"({"record": , "name": )");
}

}  // namespace
}  // namespace dbdel
