// Texts from outside in messages; see printable_text.h.
#include "text/printable_text.h"

#include <cstdint>

#include "text/json_text.h"

namespace dbdel {
void AppendPrintableText(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // A run of printable ASCII, the bulk of any path, goes in one append.
    std::size_t end = at;
    while (end < text.size()) {
      const auto byte = static_cast<std::uint8_t>(text[end]);
      if (byte < 0x20 || byte >= 0x7F) break;
      ++end;
    }
    out.append(text.substr(at, end - at));
    if (end == text.size()) return;
    at = end;
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
      out.push_back('?');  // C0 or DEL
      ++at;
      continue;
    }
    const std::size_t length = Utf8CharLength(text, at);
    if (length == 0) {
      // Not UTF-8: a byte, kept unless a terminal taking bytes reads it as C1.
      out.push_back(byte <= 0x9F ? '?' : static_cast<char>(byte));
      ++at;
      continue;
    }
    const char32_t ch = Utf8CharAt(text, at, length);
    if (ch <= 0x9F || BidiControl(ch)) {
      out.push_back('?');
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
}

std::string PrintableText(const std::string& text) {
  std::string out;
  AppendPrintableText(out, text);
  return out;
}

}  // namespace dbdel
