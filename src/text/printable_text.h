// The printable form of a path or a word from outside (a command-line
// argument, a directory) in the program's messages: every control character
// becomes '?', so no such text can move the cursor or change a terminal's
// state. Unlike a database name's text (name_text.h), other bytes are kept
// as they are, since paths are the system's own text.
#pragma once

#include <string>
#include <string_view>

namespace dbdel {

// The text as it may go to a terminal: control characters become '?'.
std::string PrintableText(const std::string& text);
// Appends PrintableText(text) to out.
void AppendPrintableText(std::string& out, std::string_view text);

}  // namespace dbdel
