// The printable form of a path or a word from outside (a command-line
// argument, a directory, a user name, a reason) in the program's messages:
// no such text can move the cursor, change a terminal's state or turn the
// text after it around. Unlike a database name's text (name_text.h), other
// bytes are kept as they are, since paths are the system's own text.
//
// The rule: the text is read as UTF-8 where it is well formed, and as bytes
// where it is not. Each control character becomes one '?': C0 (00h-1Fh),
// DEL (7Fh), C1 (U+0080-U+009F, and the raw bytes 80h-9Fh that are not part
// of a well-formed character, which a terminal taking bytes may act on) and
// the bidirectional embeddings, overrides and isolates (U+202A-U+202E,
// U+2066-U+2069).
#pragma once

#include <string>
#include <string_view>

namespace dbdel {

// Whether a character is a bidirectional embedding, override or isolate,
// which would reorder the text shown after it.
constexpr bool BidiControl(char32_t ch) { return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069); }

// The text as it may go to a terminal: control characters become '?'.
std::string PrintableText(const std::string& text);
// Appends PrintableText(text) to out.
void AppendPrintableText(std::string& out, std::string_view text);

}  // namespace dbdel
