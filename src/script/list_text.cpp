// Names as text; see list_text.h.
#include "script/list_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "glyphs/cp437_glyphs.h"

namespace dbdel {

namespace {

// The UTF-8 form of each code's glyph, made once: a listing of millions of
// names appends them from here.
struct GlyphText {
  char bytes[4];
  std::uint8_t length;
};

const std::array<GlyphText, 256>& Utf8Glyphs() {
  static const std::array<GlyphText, 256> table = [] {
    std::array<GlyphText, 256> t{};
    for (std::size_t code = 0; code < t.size(); ++code) {
      std::string text;
      AppendUtf8(kCp437Unicode[code], text);
      t[code].length = static_cast<std::uint8_t>(text.size());
      for (std::size_t i = 0; i < text.size() && i < sizeof t[code].bytes; ++i) t[code].bytes[i] = text[i];
    }
    return t;
  }();
  return table;
}

// Writes the name's text at `at` (room for three bytes a name byte, and
// one more) and returns where it ends.
char* WriteNameText(char* at, std::string_view name_bytes, bool utf8) {
  // Most names are printable ASCII, which every form writes as it is.
  unsigned outside = 0;
  for (const char c : name_bytes) outside |= static_cast<std::uint8_t>(c - 0x20) > 0x5E;
  if (outside == 0) {
    std::memcpy(at, name_bytes.data(), name_bytes.size());
    return at + name_bytes.size();
  }
  if (!utf8) {
    for (const char c : name_bytes) *at++ = static_cast<std::uint8_t>(c - 0x20) <= 0x5E ? c : '?';
    return at;
  }
  // Every glyph is at most three bytes; each is copied four at a time.
  const std::array<GlyphText, 256>& glyphs = Utf8Glyphs();
  for (const char c : name_bytes) {
    const GlyphText& glyph = glyphs[static_cast<std::uint8_t>(c)];
    std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
    at += glyph.length;
  }
  return at;
}

}  // namespace

void AppendNameText(std::string& out, std::string_view name_bytes, bool utf8) {
  const std::size_t start = out.size();
  out.resize(start + name_bytes.size() * 3 + 1);
  char* end = WriteNameText(out.data() + start, name_bytes, utf8);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string NameText(std::string_view name_bytes, bool utf8) {
  std::string out;
  AppendNameText(out, name_bytes, utf8);
  return out;
}

std::string JsonString(std::string_view utf8_text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : utf8_text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

// Whether the first length bytes of the 10-byte field are all printable
// ASCII (20h-7Eh), eight bytes at a time: a listing of millions of names
// spends its time here.
bool PlainName(const std::uint8_t* field, std::size_t length) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint8_t bytes[16];
  std::memset(bytes, 'A', sizeof bytes);  // past the name: a byte that passes
  std::memcpy(bytes, field, std::min(length, kNameFieldBytes));
  std::uint64_t outside = 0;
  for (std::size_t at = 0; at < 16; at += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, bytes + at, 8);
    outside |= (x - kOnes * 0x20) & ~x & kHighs;   // a byte below 20h
    outside |= ((x + kOnes * (127 - 0x7E)) | x) & kHighs;  // a byte above 7Eh
  }
  return outside == 0;
}

char* WriteListLine(char* at, std::int32_t record, const std::uint8_t* field, std::size_t length, bool utf8,
                    bool records) {
  length = std::min(length, kNameFieldBytes);
  if (records) {
    char digits[12];
    std::size_t n = 0;
    std::uint32_t value = record < 0 ? 0u : static_cast<std::uint32_t>(record);
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) *at++ = digits[--n];
    *at++ = '\t';
  }
  if (PlainName(field, length)) {
    std::memcpy(at, field, kNameFieldBytes);
    at += length;
  } else {
    at = WriteNameText(at, std::string_view(reinterpret_cast<const char*>(field), length), utf8);
  }
  *at++ = '\n';
  return at;
}

void AppendListLine(std::string& out, std::int32_t record, std::string_view name_bytes, bool utf8, bool records) {
  std::uint8_t field[kNameFieldBytes] = {};
  const std::size_t length = std::min(name_bytes.size(), kNameFieldBytes);
  std::memcpy(field, name_bytes.data(), length);
  const std::size_t start = out.size();
  out.resize(start + kListLineRoom);
  char* end = WriteListLine(out.data() + start, record, field, length, utf8, records);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendJsonEntry(std::string& out, std::int32_t record, std::string_view name_bytes) {
  out += "{\"record\": ";
  out += std::to_string(record);
  out += ", \"name\": ";
  out += JsonString(NameText(name_bytes, true));
  out += ", \"bytes\": \"";
  out += HexBytes(name_bytes);
  out += "\"}";
}

}  // namespace dbdel
