// Hexadecimal text; see hex_text.h.
#include "text/hex_text.h"

#include <array>
#include <cstring>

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

}  // namespace dbdel
