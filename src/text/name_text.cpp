// Names as safe text; see name_text.h.
#include "text/name_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text/json_text.h"

namespace dbdel {

char* WriteNameText(char* at, std::string_view name_bytes, const NameCharset& charset) {
  // Most names are printable ASCII, which every form writes as it is.
  unsigned outside = 0;
  for (const char c : name_bytes) outside |= static_cast<std::uint8_t>(c - 0x20) > 0x5E;
  if (outside == 0) {
    std::memcpy(at, name_bytes.data(), name_bytes.size());
    return at + name_bytes.size();
  }
  if (!charset.Utf8()) {
    for (const char c : name_bytes) *at++ = static_cast<std::uint8_t>(c - 0x20) <= 0x5E ? c : '?';
    return at;
  }
  // Every glyph is at most three bytes; each is copied four at a time.
  const std::array<Utf8Glyph, 256>& glyphs = charset.glyphs().utf8;
  for (const char c : name_bytes) {
    const Utf8Glyph& glyph = glyphs[static_cast<std::uint8_t>(c)];
    std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
    at += glyph.length;
  }
  return at;
}

void AppendNameText(std::string& out, std::string_view name_bytes, const NameCharset& charset) {
  const std::size_t start = out.size();
  out.resize(start + name_bytes.size() * 3 + 1);
  char* end = WriteNameText(out.data() + start, name_bytes, charset);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string NameText(std::string_view name_bytes, const NameCharset& charset) {
  std::string out;
  AppendNameText(out, name_bytes, charset);
  return out;
}

std::string_view FirstCharacterNotInPage(std::string_view text, const GlyphTable& glyphs) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::max<std::size_t>(Utf8CharLength(text, at), 1);
    const std::string_view ch = text.substr(at, length);
    const bool held = std::any_of(glyphs.utf8.begin(), glyphs.utf8.end(), [&](const Utf8Glyph& glyph) {
      return std::string_view(glyph.bytes, glyph.length) == ch;
    });
    if (!held) return ch;
    at += length;
  }
  return {};
}

}  // namespace dbdel
