// The shared text helpers. They work on bytes; a negative width is simply
// one that every text already meets.
#include "text/text_helpers.h"

#include <cstddef>

namespace dbdel {

std::string PadWith(std::string_view text, char fill, int width) {
  std::string out(text);
  // The sign is tested before the cast, which would turn a negative width into a huge size.
  if (width > 0 && out.size() < static_cast<std::size_t>(width)) out.resize(static_cast<std::size_t>(width), fill);
  return out;
}

std::string PadRight(std::string_view text, int width) { return PadWith(text, ' ', width); }

std::string CentreWith(std::string_view text, char fill, int width) {
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(text);
  // The surplus is positive here. Width 10 and length 3 leave 7: 3 cells on the left, 4 on the
  // right.
  const auto left = static_cast<std::size_t>(HalfSurplusDown(width, static_cast<int>(text.size())));
  std::string out(left, fill);
  out += text;
  out.append(static_cast<std::size_t>(width) - text.size() - left, fill);
  return out;
}

std::string Centre(std::string_view text, int width) { return CentreWith(text, ' ', width); }

}  // namespace dbdel
