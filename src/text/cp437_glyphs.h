// Code page 437 as text for people, the tree's own table: the Unicode glyph
// of each of the 256 codes (the PC's own pictures for the control codes
// too), the nearest ASCII character for terminals that cannot show Unicode,
// and the line-drawing letter for box-drawing codes. They make code page
// 437's GlyphTable (text/glyph_table.h), and every other page's low half and
// fallbacks.
//
// Only the terminal host and the script mode's output know Unicode; the
// program's logic speaks the code page's bytes.
#pragma once

#include "text/glyph_table.h"

namespace dbdel {

// Code page 437's glyph table: 00h shows as a blank, 01h-1Fh and 7Fh as the
// PC's pictures.
const GlyphTable& Cp437Glyphs();

}  // namespace dbdel
