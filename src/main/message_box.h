// The question box: a framed window of up to ten lines, centred on the 80
// columns, left open as the top window so that the caller can read the
// answer inside it and then close it with CloseWindow.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbdel {

// Opens a double-framed window in NormalAttr whose top row is `row` where it
// fits and writes the text's lines in it (two blanks end a line).
void MessageBox(std::int16_t row, std::string_view text);

}  // namespace dbdel
