// Texts from outside in messages; see printable_text.h.
#include "text/printable_text.h"

namespace dbdel {

// Copies the text to the end of out, then replaces control bytes in place from the old end on, so
// what out held before stays unchanged.
void AppendPrintableText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte < 0x20 || byte == 0x7F) out[i] = '?';
  }
}

std::string PrintableText(const std::string& text) {
  std::string out;
  AppendPrintableText(out, text);
  return out;
}

}  // namespace dbdel
