// The question box: a framed window of up to ten lines, centred on the 80
// columns, left open as the top window so that the caller can read the
// answer inside it and then close it with CloseWindow; and the yes/no
// question, which is always asked in such a box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/screen_settings.h"

namespace dbdel {

// Opens a double-framed window in NormalAttr whose top row is `row` where it
// fits and writes the text's lines in it (two blanks end a line).
void MessageBox(const ScreenSettings& settings, std::int16_t row, std::string_view text);

// Asks a question ending in "(Y/N)" in a question box at row and reads the
// one-letter answer in the cell at (answer_row, answer_col), then closes the
// box. Returns "Y" or "N" as typed ("y" and "n" count as capitals), or an
// empty answer for any other key that ends the input (Esc, Enter, ...).
std::string AskYesNo(const ScreenSettings& settings, std::int16_t row, std::string_view question,
                     std::int16_t answer_row, std::int16_t answer_col);

}  // namespace dbdel
