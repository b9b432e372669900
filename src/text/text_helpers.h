// The shared text helpers: a word in hexadecimal, and padding or centring a
// text to a width. Texts are code page 437 bytes; widths count characters
// (bytes). None of the helpers ever shortens its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

// Returns value as exactly four upper-case hexadecimal digits, most significant first.
std::string HexWord(std::uint16_t value);

// Returns text left-justified in width characters, fill on the right; a text of
// width characters or more comes back unchanged.
std::string PadWith(std::string_view text, char fill, int width);
// Returns PadWith with a blank.
std::string PadRight(std::string_view text, int width);

// Returns text centred in width characters: (width - length) div 2 fill
// characters on the left, the rest (one more on an odd surplus) on the right;
// a text of width characters or more comes back unchanged.
std::string CentreWith(std::string_view text, char fill, int width);
// Returns CentreWith with a blank.
std::string Centre(std::string_view text, int width);

}  // namespace dbdel
