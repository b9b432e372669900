// Hexadecimal: the digits in either case, bytes and words written as them,
// and digits read back. Every hex text of the program is made and read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dbdel {

enum class HexCase { Lower, Upper };

// The digit of value's low four bits.
constexpr char HexDigit(unsigned value, HexCase letters) {
  return (letters == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF")[value & 0xF];
}

// The value of the digit c (0 to 15), or -1 when c is not a digit with its
// letters in the case given.
constexpr int HexDigitValue(char c, HexCase letters) {
  const char a = letters == HexCase::Lower ? 'a' : 'A';
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= a && c <= a + 5) return c - a + 10;
  return -1;
}

// Whether every byte of text is a lower-case hex digit (true for none): a
// check of the journal's 30-digit records, sixteen bytes at a time where
// the machine has the vectors for it.
bool IsLowerHex(std::string_view text);

// Returns value as exactly four upper-case hexadecimal digits, most significant first.
std::string HexWord(std::uint16_t value);

// The bytes as lower-case hexadecimal, two digits each.
std::string HexBytes(std::string_view bytes);
// Writes each of count bytes as two lower-case hex digits at `at` and
// returns where they end.
char* WriteHex(char* at, const std::uint8_t* bytes, std::size_t count);
// Reads exactly out.size() bytes from lower-case hex digits; false when hex
// is not exactly two such digits a byte (out is then unspecified).
bool ReadHex(std::string_view hex, std::span<std::uint8_t> out);

}  // namespace dbdel
