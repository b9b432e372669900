// Code page 437's glyph table; see cp437_glyphs.h.
#include "text/cp437_glyphs.h"

#include <string_view>

namespace dbdel {

namespace {

constexpr std::array<char32_t, 256> MakeUnicodeTable() {
  // The PC's pictures for the control codes, 00h-1Fh (00h shows as a blank).
  constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
                                 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
                                 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
                                 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t kHigh[128] = {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
                                   0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
                                   0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
                                   0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
                                   0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
                                   0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
                                   0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
                                   0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
                                   0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
                                   0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
                                   0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
                                   0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
                                   0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
                                   0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
                                   0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
                                   0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::array<char32_t, 256> table{};
  for (int i = 0; i < 32; ++i) table[static_cast<std::size_t>(i)] = kLow[i];
  for (int i = 32; i < 127; ++i) table[static_cast<std::size_t>(i)] = static_cast<char32_t>(i);
  table[0x7F] = 0x2302;
  for (std::size_t i = 0; i < 128; ++i) table[128 + i] = kHigh[i];
  return table;
}

// Nearest ASCII, code by code.
constexpr std::string_view kAsciiTable =
    " oo*****#o#*****><|!PS-|^v><L-^v"   // 00h
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20h
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40h
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60h
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80h
    "aiounNao?--%%!<>###||||++||+++++"   // A0h
    "++++-++++++++=+++++++++++++#####"   // C0h
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";  // E0h
static_assert(kAsciiTable.size() == 256);

// Line-drawing letters for B0h-DFh: shades, single and double lines (a
// double line is drawn as a single one), the full block.
constexpr std::string_view kLineDrawing =
    "aaaxuuukkuxkjjjk"   // B0h
    "mvwtqnttmlvwtqnv"   // C0h
    "vwwmmllnnjl0    ";  // D0h
static_assert(kLineDrawing.size() == 48);

constexpr GlyphTable MakeGlyphTable() {
  GlyphTable table;
  table.unicode = MakeUnicodeTable();
  for (std::size_t code = 0; code < 256; ++code) {
    table.utf8[code] = Utf8Form(table.unicode[code]);
    table.ascii[code] = kAsciiTable[code];
    if (code >= 0xB0 && code <= 0xDF && kLineDrawing[code - 0xB0] != ' ') {
      table.line_drawing[code] = kLineDrawing[code - 0xB0];
    }
  }
  return table;
}

constinit const GlyphTable kGlyphs = MakeGlyphTable();

}  // namespace

const GlyphTable& Cp437Glyphs() { return kGlyphs; }

}  // namespace dbdel
