// The code pages a run may show names in: the DOS code pages the C library's
// iconv converts from, chosen by number (437 unless asked otherwise), and
// the glyph table of each.
//
// Code page 437's table is the tree's own and needs no iconv, so a run in
// it loads no conversion module; any other page's 80h-FFh are converted by
// iconv once, at start.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "text/glyph_table.h"

namespace dbdel {

inline constexpr int kDefaultCodePage = 437;
inline constexpr std::array<int, 14> kCodePages = {437, 737, 775, 850, 852, 855, 857,
                                                   860, 861, 862, 863, 865, 866, 869};

// The accepted numbers for messages: "437, 737, ..., 869".
std::string AcceptedCodePages();

// The code page a text names: one of kCodePages, in decimal digits alone.
std::optional<int> CodePageNumber(std::string_view text);

// The glyph table of code page code_page (one of kCodePages, not 437) made
// with iconv: its glyphs of 80h-FFh (U+FFFD where the page leaves a code
// undefined), each one's nearest ASCII letter from iconv's transliteration
// in fixed locales (a letter with a mark falls back to its base letter).
// Nothing, with the reason in error, when iconv cannot convert from it.
std::optional<GlyphTable> IconvGlyphTable(int code_page, std::string& error);

}  // namespace dbdel
