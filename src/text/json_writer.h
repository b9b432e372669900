// Decimal numbers and JSON objects as the program writes them, the one
// home of both for the journal's lines, the history's objects and the
// listing's: members as {"key": value, "key": value}, numbers in plain
// decimal, strings as json_text.h writes them, bytes in lower-case hex.
//
// Two forms of the same text: JsonObjectWriter appends to a string, for a
// line at a time; WriteJsonKey and WriteDecimal write at a pointer into
// room already made, for a listing of millions of objects.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "text/json_text.h"

namespace dbdel {

// The most digits WriteDecimal writes (UINT64_MAX has 20).
inline constexpr std::size_t kMaxDecimalDigits = 20;

// Each number below 100 as its two digits.
inline constexpr std::array<std::array<char, 2>, 100> kDecimalPairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (std::size_t n = 0; n < 100; ++n) pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return pairs;
}();

// The powers of ten an unsigned 64-bit number holds.
inline constexpr std::array<std::uint64_t, kMaxDecimalDigits> kPowersOfTen = [] {
  std::array<std::uint64_t, kMaxDecimalDigits> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// Writes value in decimal at `at` and returns where it ends: its length
// first, from its bit length (1233 / 4096 is just over log10 2), then two
// digits at a time from the end. Inline, in 32-bit arithmetic where the
// value allows it: a listing writes one a line.
template <typename Unsigned>
char* WriteDecimalDigits(char* at, Unsigned value) {
  // 0 counts as 1, which has as many digits; no power of ten above 1 is odd,
  // so setting the low bit moves no other number past one.
  const Unsigned odd = value | 1u;
  const auto guess = static_cast<std::size_t>((std::bit_width(odd) * 1233) >> 12);
  const std::size_t digits = guess + 1 - (odd < kPowersOfTen[guess] ? 1 : 0);
  char* end = at + digits;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDecimalPairs[value % 100].data(), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(p - 2, kDecimalPairs[value].data(), 2);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}
inline char* WriteDecimal(char* at, std::uint64_t value) {
  return value <= UINT32_MAX ? WriteDecimalDigits(at, static_cast<std::uint32_t>(value))
                             : WriteDecimalDigits(at, value);
}
// Appends value in decimal, a '-' first when it is negative.
void AppendDecimal(std::string& out, std::int64_t value);

// What comes before a member's value: `{"key": ` for the first member,
// `, "key": ` for the others.
inline constexpr std::string_view kFirstKeyStart = "{\"";
inline constexpr std::string_view kNextKeyStart = ", \"";
inline constexpr std::string_view kKeyEnd = "\": ";

// A key's text made once, at compile time, so that a pointer writer copies
// it in one move: WriteJsonKey<"record", true>(at).
template <std::size_t N>
struct JsonKeyName {
  char name[N];
  constexpr JsonKeyName(const char (&text)[N]) {  // NOLINT(google-explicit-constructor): the literal is the key
    for (std::size_t i = 0; i < N; ++i) name[i] = text[i];
  }
};
template <JsonKeyName key, bool first>
inline constexpr auto kJsonKeyText = [] {
  constexpr std::string_view start = first ? kFirstKeyStart : kNextKeyStart;
  constexpr std::size_t name = sizeof key.name - 1;
  std::array<char, start.size() + name + kKeyEnd.size()> text{};
  for (std::size_t i = 0; i < start.size(); ++i) text[i] = start[i];
  for (std::size_t i = 0; i < name; ++i) text[start.size() + i] = key.name[i];
  for (std::size_t i = 0; i < kKeyEnd.size(); ++i) text[start.size() + name + i] = kKeyEnd[i];
  return text;
}();
// Writes the key at `at` and returns where it ends.
template <JsonKeyName key, bool first>
char* WriteJsonKey(char* at) {
  constexpr auto& text = kJsonKeyText<key, first>;
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A JSON object appended to out a member at a time; Close ends it. The
// keys are literals, each made into its text at compile time:
// object.String<"user">(user).
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) {}

  // The bytes as a JSON string (json_text.h).
  template <JsonKeyName key>
  void String(std::string_view bytes) {
    AppendJsonString(Key<key>(), bytes);
  }
  template <JsonKeyName key>
  void Number(std::uint64_t value) {
    AppendUnsigned(Key<key>(), value);
  }
  // A '-' first when negative.
  template <JsonKeyName key>
  void Integer(std::int64_t value) {
    AppendDecimal(Key<key>(), value);
  }
  template <JsonKeyName key>
  void Bool(bool value) {
    Key<key>() += value ? "true" : "false";
  }
  template <JsonKeyName key>
  void Null() {
    Key<key>() += "null";
  }
  // The bytes as a string of their lower-case hex digits.
  template <JsonKeyName key>
  void Hex(std::span<const std::uint8_t> bytes) {
    AppendHexString(Key<key>(), bytes);
  }
  // Appends the key of a member whose value the caller appends next.
  template <JsonKeyName key>
  std::string& Key() {
    constexpr auto& first = kJsonKeyText<key, true>;
    constexpr auto& next = kJsonKeyText<key, false>;
    out_.append(first_ ? first.data() : next.data(), first_ ? first.size() : next.size());
    first_ = false;
    return out_;
  }
  // Appends '}' ("{}" when no member was written).
  void Close();

 private:
  static void AppendUnsigned(std::string& out, std::uint64_t value);
  static void AppendHexString(std::string& out, std::span<const std::uint8_t> bytes);

  std::string& out_;
  bool first_ = true;
};

}  // namespace dbdel
