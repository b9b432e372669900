// Code page 437 as text for people: the Unicode glyph of each of the 256
// codes (the PC's own pictures for the control codes too), the nearest ASCII
// character for terminals that cannot show Unicode, the line-drawing letter
// for box-drawing codes, and the way back from a typed Unicode character.
//
// Only the terminal host and the script mode's output know Unicode; the
// program's logic speaks code page 437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dbdel {

// The glyph of each code: 00h is a blank, 01h-1Fh and 7Fh the PC's pictures.
extern const std::array<char32_t, 256> kCp437Unicode;

// The printable ASCII character closest to each code's glyph.
char Cp437Ascii(std::uint8_t code);

// The VT100 line-drawing letter for a box-drawing or shade code ('q' for a
// horizontal line), or 0 when the code has none.
char Cp437LineDrawing(std::uint8_t code);

// The code of a typed character: ASCII as itself, a character of 80h-FFh's
// glyphs as that code; nothing for characters code page 437 does not hold
// (and for the control pictures, which are not typed as characters).
std::optional<std::uint8_t> Cp437FromUnicode(char32_t ch);

// The length in bytes of ch's UTF-8 form.
std::size_t Utf8Length(char32_t ch);
// Appends the UTF-8 form of ch.
void AppendUtf8(char32_t ch, std::string& out);

}  // namespace dbdel
