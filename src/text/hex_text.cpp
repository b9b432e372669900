// Hexadecimal text; see hex_text.h.
#include "text/hex_text.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dbdel {

std::string HexWord(std::uint16_t value) {
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = HexDigit(value, HexCase::Upper);
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return out;
}

std::string HexBytes(std::string_view bytes) {
  std::string out(bytes.size() * 2, '\0');
  WriteHex(out.data(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return out;
}

char* WriteHex(char* at, const std::uint8_t* bytes, std::size_t count) {
  // Both digits of a byte at once: listings write millions.
  static constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {HexDigit(b >> 4, HexCase::Lower), HexDigit(b, HexCase::Lower)};
    return pairs;
  }();
  for (std::size_t i = 0; i < count; ++i, at += 2) std::memcpy(at, kPairs[bytes[i]].data(), 2);
  return at;
}

bool ReadHex(std::string_view hex, std::span<std::uint8_t> out) {
  if (hex.size() != out.size() * 2) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = HexDigitValue(hex[2 * i], HexCase::Lower);
    const int low = HexDigitValue(hex[2 * i + 1], HexCase::Lower);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

namespace {

#if defined(__SSE2__)
// Whether the 16 bytes at `at` are all lower-case hex digits; a byte from
// 80h is negative as a signed byte, so outside both ranges.
bool LowerHex16(const char* at) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('f' + 1)));
  return _mm_movemask_epi8(_mm_or_si128(digit, letter)) == 0xFFFF;
}
#endif

}  // namespace

bool IsLowerHex(std::string_view text) {
#if defined(__SSE2__)
  if (text.size() >= 16) {
    for (std::size_t at = 0; at + 16 <= text.size(); at += 16) {
      if (!LowerHex16(text.data() + at)) return false;
    }
    // The last sixteen, which overlap the groups checked where the size is
    // not a multiple of sixteen.
    return LowerHex16(text.data() + text.size() - 16);
  }
#endif
  bool hex = true;
  for (const char c : text) hex &= HexDigitValue(c, HexCase::Lower) >= 0;
  return hex;
}

}  // namespace dbdel
