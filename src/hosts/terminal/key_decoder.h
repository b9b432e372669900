// Key decoding: the bytes a terminal sends for a key press, turned into the
// PC BIOS key word (scan code << 8 | character code; 0 as the character of
// an extended key).
//
// A table maps byte strings to keys: the fixed forms every terminal of the
// xterm family sends (cursor keys in both their normal ESC [ A and
// application ESC O A forms) plus the strings the terminal's description
// names. Decoding is a pure function of the bytes and of whether the wait
// for more bytes has run out, so the Esc delay is tested without a clock;
// the delay itself is the decoder's input too (ESCDELAY, read at start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437_glyphs.h"

namespace dbdel {

// How long a lone Esc waits for the rest of a sequence before it counts as
// Esc, unless ESCDELAY says otherwise.
inline constexpr int kDefaultEscDelayMs = 25;
// The range of ESCDELAY's whole milliseconds.
inline constexpr int kMinEscDelayMs = 1;
inline constexpr int kMaxEscDelayMs = 10000;

// The Esc delay that the value of ESCDELAY asks for (nullptr: unset): a
// whole number of milliseconds in the range above, written in decimal digits
// alone; anything else gives the default.
int EscDelayMs(const char* escdelay);

struct KeySequence {
  std::string bytes;
  std::uint16_t word = 0;
};

struct KeyTable {
  std::vector<KeySequence> sequences;         // all start with ESC
  std::uint8_t erase = 0x7F;                  // the terminal's erase byte: Backspace
  const GlyphTable* glyphs = &Cp437Glyphs();  // typed characters become the code page's bytes
};

// The fixed forms, plus the given ones (from the terminal's description),
// with erase as the byte that means Backspace (7Fh or 08h; the other of the
// two is Ctrl+Backspace).
KeyTable MakeKeyTable(std::uint8_t erase, const std::vector<KeySequence>& described = {});

struct DecodedKey {
  enum class Kind { kKey, kDropped, kNeedMore };
  Kind kind = Kind::kNeedMore;
  std::size_t length = 0;  // bytes taken (kKey, kDropped)
  std::uint16_t word = 0;  // kKey
};

// Decodes the key at the front of bytes (not empty). With timed_out false, a
// front that may still grow into a longer sequence gives kNeedMore; with it
// true, what has come is taken as it stands (a lone ESC is Esc).
DecodedKey DecodeKey(const KeyTable& table, std::string_view bytes, bool timed_out);

// The key word of one byte typed on its own (ASCII and control characters).
std::uint16_t KeyWordForByte(std::uint8_t byte, std::uint8_t erase);

// Bytes in, keys out, with the time at which the bytes came.
struct KeyDecoder {
  KeyTable table;
  int esc_delay_ms = kDefaultEscDelayMs;  // how long pending bytes wait for more
  std::string pending;
  long pending_since_ms = 0;  // when the pending bytes last grew
};

void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, long now_ms);
// The next whole key, if any; dropped sequences are skipped.
std::optional<std::uint16_t> NextKey(KeyDecoder& decoder, long now_ms);
// The time at which pending bytes will be decoded by the delay alone, or -1.
long KeyDeadline(const KeyDecoder& decoder);

}  // namespace dbdel
