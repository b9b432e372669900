// Names as safe text; see name_text.h.
#include "text/name_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/cp437_glyphs.h"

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

}  // namespace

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
  const std::array<GlyphText, 256>& glyphs = Utf8Glyphs();
  for (const char c : name_bytes) {
    const GlyphText& glyph = glyphs[static_cast<std::uint8_t>(c)];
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

}  // namespace dbdel
