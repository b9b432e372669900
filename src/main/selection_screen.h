// The selection screen: the names in the grid, the prompt lines and the key
// hint, and the loop that moves among the names and ends on Enter, Esc or F1.
#pragma once

#include <cstdint>
#include <string>

#include "fields/field_grid.h"
#include "input/key_code.h"
#include "main/removal_state.h"
#include "settings/screen_settings.h"

namespace dbdel {

// Clears the screen and writes the labels of fields first to last (and
// underscores over the entry areas of fields that are not pick fields).
void DrawFields(const ScreenSettings& settings, const GridFields& grid, std::int16_t first, std::int16_t last);
// The three prompt lines of a prompt number (rows 21 to 23).
PromptLines BuildPromptLines(std::int16_t number);
// The characters a field of the given class accepts (at most 80).
std::string BuildAllowedChars(std::int16_t char_class);
// Runs the selection over fields 1 to the loaded list's LastField and returns
// the key that ended it (Enter, Esc or F1) and, on Enter, the current entry.
Selection SelectDatabase(const ScreenSettings& settings, const GridFields& grid, const LoadedList& loaded);

}  // namespace dbdel
