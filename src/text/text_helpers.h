// The shared text helpers: padding or centring a text to a width. Texts are code page 437 bytes; widths count
// characters (bytes). None of the helpers ever shortens its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

// Returns text left-justified in width characters, fill on the right; a text of
// width characters or more comes back unchanged.
std::string PadWith(std::string_view text, char fill, int width);
// Returns PadWith with a blank.
std::string PadRight(std::string_view text, int width);

// The left margin of a run of `length` cells centred in `span` cells: half
// the surplus, rounded down, so that an odd surplus leaves its extra cell on
// the right (and a run longer than the span starts left of it, by half the
// shortfall rounded up). Every centring of the screens but the fatal
// report's box (CentreOffset) follows this rule.
constexpr int HalfSurplusDown(int span, int length) {
  return (span - length) >> 1;  // an arithmetic shift: floor, negatives included
}

// Returns text centred in width characters: (width - length) div 2 fill
// characters on the left, the rest (one more on an odd surplus) on the right;
// a text of width characters or more comes back unchanged.
std::string CentreWith(std::string_view text, char fill, int width);
// Returns CentreWith with a blank.
std::string Centre(std::string_view text, int width);

}  // namespace dbdel
