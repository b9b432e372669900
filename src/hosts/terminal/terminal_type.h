// The terminal type in TERM made into what the terminal host draws with: its
// description from the search of terminfo.h, or, where the search finds
// none, the built-in set of its family (built_in_descriptions.h); the size
// from $LINES and $COLUMNS where they are set. A type is refused when it
// has neither, names no terminal, has no screen, or cannot address the
// cursor. A run drawn with a built-in set says nothing of it.
#pragma once

#include <optional>
#include <string>

#include "hosts/terminal/terminal_caps.h"

namespace dbdel {

// The capabilities of terminal type term, showing text as UTF-8 or not. On
// failure, error says why, naming the type as given: whoever shows the
// message makes it printable.
std::optional<TerminalCaps> LoadTerminalCaps(const char* term, bool utf8, std::string& error);

}  // namespace dbdel
