// JSON and hex text; see json_text.h.
#include "text/json_text.h"

namespace dbdel {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

char* WriteHex(char* at, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    *at++ = kHex[bytes[i] >> 4];
    *at++ = kHex[bytes[i] & 0xF];
  }
  return at;
}

std::string HexBytes(std::string_view bytes) {
  std::string out(bytes.size() * 2, '\0');
  WriteHex(out.data(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return out;
}

std::string JsonString(std::string_view utf8_text) {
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

}  // namespace dbdel
