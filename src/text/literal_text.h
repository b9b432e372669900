// Whether a text holds a literal at a place, compared a word at a time in
// line: the readers of the journal's lines in their writer's form make
// several such comparisons a line, for millions of lines, where a call to
// memcmp costs more than the comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dbdel {

// Whether the size bytes at a and at b are the same; size is a constant
// where the caller inlines it, so the words are loaded as constants.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  std::uint64_t differ = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  for (; i < size; ++i) differ |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return differ == 0;
}

// Whether text holds the literal at `at`.
template <std::size_t N>
bool LiteralAt(std::string_view text, std::size_t at, const char (&literal)[N]) {
  constexpr std::size_t size = N - 1;
  return at <= text.size() && text.size() - at >= size && SameBytes(text.data() + at, literal, size);
}

}  // namespace dbdel
