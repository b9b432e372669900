// Reading a screen the way a person looks at it: text and attributes at
// 1-based (row, column).
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"

namespace dbdel::testing {

// The characters of row from col on, len of them (to the row's end when len is -1).
std::string TextAt(const DisplayedPage& page, int row, int col, int len = -1);
std::uint8_t AttrAt(const DisplayedPage& page, int row, int col);
// A whole row with its trailing blanks removed.
std::string RowText(const DisplayedPage& page, int row);
// The whole screen as text, one line per row, for failure messages.
std::string ScreenDump(const DisplayedPage& page);
// The live screen of the current session (video memory now, not the last presented one).
DisplayedPage LiveScreen();

}  // namespace dbdel::testing
