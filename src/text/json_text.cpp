// JSON and base64 text; see json_text.h.
#include "text/json_text.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/printable_text.h"

namespace dbdel {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's base64 value, or -1 outside the alphabet.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  // '=' stays at -1 too, so ReadBase64 refuses padding outside the places it has counted as
  // padding.
  values.fill(-1);
  for (std::int8_t i = 0; i < 64; ++i) values[static_cast<std::uint8_t>(kBase64[i])] = i;
  return values;
}();

void AppendEscape(std::string& out, std::uint32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(HexDigit(code >> shift, HexCase::Lower));
}

// The '=' at the end of base64 text (0 to 2), or nothing for a length that
// is not a multiple of four.
std::optional<std::size_t> Base64Padding(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty() || text.back() != '=') return 0;
  return text[text.size() - 2] == '=' ? 2 : 1;
}

template <JsonDel kDel>
std::size_t PlainRunEnd(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where the machine has the vectors for it: a
  // byte below 20h or from 80h is below 20h as a signed byte.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i del = _mm_set1_epi8(kDel == JsonDel::Plain ? '"' : 0x7F);  // a quote is special anyway
  while (text.size() - at >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, space), _mm_cmpeq_epi8(x, del)),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)));
    if (const int mask = _mm_movemask_epi8(special); mask != 0) {
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    at += 16;
  }
#endif
  // Eight bytes at a time while none of them is special. The tests borrow
  // across bytes only from a byte that is itself special, so they never
  // miss one.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto any_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  while (text.size() - at >= 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + at, 8);
    std::uint64_t special =
        (x & kHighs) | ((x - kOnes * 0x20) & ~x & kHighs) | any_zero(x ^ (kOnes * '"')) | any_zero(x ^ (kOnes * '\\'));
    if constexpr (kDel == JsonDel::Escaped) special |= any_zero(x ^ (kOnes * 0x7F));
    if (special != 0) break;
    at += 8;
  }
  const auto plain = [](std::uint8_t byte) {
    return byte >= 0x20 && byte < (kDel == JsonDel::Plain ? 0x80 : 0x7F) && byte != '"' && byte != '\\';
  };
  while (at < text.size() && plain(static_cast<std::uint8_t>(text[at]))) ++at;
  return at;
}

// Whether every byte of text is a base64 digit (not the padding): sixteen
// bytes at a time where the machine has the vectors for it, as a kept list
// is up to 1.4 MB of them; the rest by the table.
bool AllBase64Digits(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const auto within = [](__m128i x, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i digit = _mm_or_si128(
        _mm_or_si128(within(x, 'A', 'Z'), within(x, 'a', 'z')),
        _mm_or_si128(within(x, '0', '9'),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('+')), _mm_cmpeq_epi8(x, _mm_set1_epi8('/')))));
    if (_mm_movemask_epi8(digit) != 0xFFFF) return false;
  }
#endif
  // A bit a byte, so the loop has no branch to take.
  bool all = true;
  for (; at < text.size(); ++at) all &= kBase64Values[static_cast<std::uint8_t>(text[at])] >= 0;
  return all;
}

}  // namespace

std::size_t JsonPlainRunEnd(std::string_view text, std::size_t at, JsonDel del) {
  return del == JsonDel::Plain ? PlainRunEnd<JsonDel::Plain>(text, at) : PlainRunEnd<JsonDel::Escaped>(text, at);
}

// at must lie inside text, since the lead byte is read without a check.
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  // A continuation byte (80h to BFh) fits none of the three lead patterns and gives 0.
  const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || text.size() - at < length) return 0;
  // The mask keeps the lead's payload bits: 1Fh for two bytes, 0Fh for three, 07h for four.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // The least code that needs each length, indexed by length. C0h 80h decodes to 0, below 80h, and
  // is refused as overlong.
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

char32_t Utf8CharAt(std::string_view text, std::size_t at, std::size_t length) {
  char32_t ch = static_cast<std::uint8_t>(text[at]) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) ch = (ch << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
  return ch;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out.push_back('"');
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      // A run of printable ASCII goes in one append.
      const std::size_t end = PlainRunEnd<JsonDel::Escaped>(bytes, at + 1);
      out.append(bytes.substr(at, end - at));
      at = end;
    } else if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      ++at;
    } else if (byte < 0x80) {
      AppendEscape(out, byte);  // C0 and DEL
      ++at;
    } else if (const std::size_t length = Utf8CharLength(bytes, at); length == 0) {
      AppendEscape(out, kByteEscapeBase + byte);
      ++at;
    } else if (byte == 0xC2 && static_cast<std::uint8_t>(bytes[at + 1]) < 0xA0) {
      AppendEscape(out, static_cast<std::uint8_t>(bytes[at + 1]));  // C1: U+0080 to U+009F
      at += length;
    } else if (length == 3 && BidiControl(Utf8CharAt(bytes, at, length))) {
      AppendEscape(out, Utf8CharAt(bytes, at, length));  // it would turn the text after it around
      at += length;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  out.push_back('"');
}

std::string JsonString(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes);
  return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
  // Written in place: a kept list of 1 MiB is a removal line's bulk.
  const std::size_t start = out.size();
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* to = out.data() + start;
  const auto byte = [&](std::size_t i) -> std::uint32_t { return static_cast<std::uint8_t>(bytes[i]); };
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    to[0] = kBase64[group >> 18];
    to[1] = kBase64[(group >> 12) & 0x3F];
    to[2] = kBase64[(group >> 6) & 0x3F];
    to[3] = kBase64[group & 0x3F];
    to += 4;
  }
  const std::size_t left = bytes.size() - at;
  if (left == 0) return;
  // Missing bytes count as 0, which ReadBase64 insists on. The single byte 4Dh makes the group
  // 4D0000h and the text TQ==.
  const std::uint32_t group = byte(at) << 16 | (left == 2 ? byte(at + 1) << 8 : 0);
  to[0] = kBase64[group >> 18];
  to[1] = kBase64[(group >> 12) & 0x3F];
  to[2] = left == 2 ? kBase64[(group >> 6) & 0x3F] : '=';
  to[3] = '=';
}

std::optional<std::string> ReadBase64(std::string_view text) {
  const std::optional<std::size_t> padding = Base64Padding(text);
  if (!padding) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const std::size_t digits = last ? 4 - *padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      std::int8_t value = 0;
      if (i < digits) {
        value = kBase64Values[static_cast<std::uint8_t>(text[at + i])];
        if (value < 0) return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // The bits that padding leaves over must be 0, so each text has one form.
    if ((digits == 3 && (group & 0xFF) != 0) || (digits == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<char>(group >> 16));
    if (digits > 2) out.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (digits > 3) out.push_back(static_cast<char>(group & 0xFF));
  }
  return out;
}

std::optional<std::size_t> Base64DecodedSize(std::string_view text) {
  const std::optional<std::size_t> padding = Base64Padding(text);
  if (!padding) return std::nullopt;
  const std::size_t digits = text.size() - *padding;
  if (!AllBase64Digits(text.substr(0, digits))) return std::nullopt;
  // The bits that padding leaves over are 0: the last digit's low 2 (one
  // '=') or 4 (two).
  if (*padding != 0 &&
      (kBase64Values[static_cast<std::uint8_t>(text[digits - 1])] & (*padding == 1 ? 0x3 : 0xF)) != 0) {
    return std::nullopt;
  }
  return text.size() / 4 * 3 - *padding;
}

}  // namespace dbdel
