// Texts from outside in messages; see printable_text.h.
#include "text/printable_text.h"

namespace dbdel {

std::string PrintableText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

}  // namespace dbdel
