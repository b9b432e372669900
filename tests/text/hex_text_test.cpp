// Hexadecimal text: the digits each way in both cases, words, bytes, and
// the strict read of lower-case bytes.
#include "text/hex_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace dbdel {
namespace {

using namespace std::string_literals;

TEST(HexDigitTest, EveryDigitReadsBackInItsOwnCaseOnly) {
  for (unsigned v = 0; v < 16; ++v) {
    for (const HexCase letters : {HexCase::Lower, HexCase::Upper}) {
      EXPECT_EQ(HexDigitValue(HexDigit(v, letters), letters), static_cast<int>(v)) << v;
    }
  }
  EXPECT_EQ(HexDigit(0x1A, HexCase::Lower), 'a') << "only the low four bits count";
  const struct {
    char c;
    int lower;
    int upper;
  } cases[] = {{'a', 10, -1}, {'F', -1, 15}, {'9', 9, 9},   {'g', -1, -1}, {'G', -1, -1},
               {'/', -1, -1}, {':', -1, -1}, {'`', -1, -1}, {'@', -1, -1}, {'\0', -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(HexDigitValue(c.c, HexCase::Lower), c.lower) << c.c;
    EXPECT_EQ(HexDigitValue(c.c, HexCase::Upper), c.upper) << c.c;
  }
}

TEST(HexWordTest, GivesFourUpperCaseDigits) {
  struct Case {
    std::uint16_t value;
    const char* expected;
  };
  const Case cases[] = {{0x0000, "0000"}, {0x000F, "000F"}, {0x0A1B, "0A1B"}, {0xBEEF, "BEEF"}, {0xFFFF, "FFFF"}};
  for (const Case& c : cases) EXPECT_EQ(HexWord(c.value), c.expected) << c.value;
}

TEST(HexTest, ReadsExactlyTwoLowerCaseDigitsAByte) {
  std::array<std::uint8_t, 3> bytes{};
  EXPECT_TRUE(ReadHex("00a9ff", bytes));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x00, 0xA9, 0xFF}));
  EXPECT_EQ(HexBytes("\x00\xa9\xff"s), "00a9ff");
  for (const char* bad : {"00A9FF", "00a9f", "00a9fff", "00a9fg", "", "0 a9ff", "-0a9ff"}) {
    EXPECT_FALSE(ReadHex(bad, bytes)) << bad;
  }
}

// Every byte at each place of texts of every length to 33 (the vector
// steps, their overlap and the short texts' bytes one by one).
TEST(HexTextTest, IsLowerHexLooksAtEveryByte) {
  for (std::size_t length = 0; length <= 33; ++length) {
    const std::string hex(length, 'a');
    EXPECT_TRUE(IsLowerHex(hex)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = hex;
        text[at] = static_cast<char>(byte);
        const bool digit = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f');
        ASSERT_EQ(IsLowerHex(text), digit) << "length " << length << ", byte " << byte << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace dbdel
