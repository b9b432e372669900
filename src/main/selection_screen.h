// The selection screen: the names in the grid, the prompt lines and the key
// hint, and the loop that moves among the names and ends on Enter, Esc or F1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "input/key_code.h"

namespace dbdel {

// True for the keys that end the selection: Enter, Esc and F1.
bool SelectionOver(KeyCode key);

// Clears the screen and writes the labels of fields first to last (and
// underscores over the entry areas of fields that are not pick fields).
void DrawFields(std::int16_t first, std::int16_t last);
// The three prompt lines of a prompt number (rows 21 to 23).
void BuildPromptLines(std::int16_t number, std::array<std::string, 3>& lines);
// The characters a field of the given class accepts (at most 80).
void BuildAllowedChars(std::int16_t char_class, std::string& allowed);
// Runs the selection: SelectionKey becomes Enter, Esc or F1; ChosenRecord is set on Enter.
void SelectDatabase();

}  // namespace dbdel
