// The message window: a short notice in a framed window that waits for Esc
// and closes itself again. Rows and columns are 1-based screen positions; the
// window is laid out for 80 columns whatever the screen's width.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbdel {

// Shows the text's lines (two blanks end a line, at most 10 lines) in a
// bright white on blue window whose top row is `row` where it fits, with
// " Press <Esc> to continue " in its bottom border; returns after Esc, the
// window closed.
void ShowMessage(std::int16_t row, std::string_view text);

// Writes the prompt into the top window's bottom border and reads keys until
// Esc is the last key read with none waiting.
void WaitForEsc();

}  // namespace dbdel
