// Opening DBList (asking whether to retry while it cannot be opened),
// loading its entries in use, and building the 4 x 5 grid of their names.
#pragma once

#include <array>
#include <cstdint>

#include "main/removal_state.h"
#include "records/record_file.h"

namespace dbdel {

inline constexpr std::array<std::int16_t, 4> GridColumns = {8, 26, 44, 62};
inline constexpr std::array<std::int16_t, 5> GridRows = {8, 10, 12, 14, 16};

// Opens DBList into list_file, asking whether to try again while it cannot
// be opened; false when the user answered "N".
bool OpenList(RecordFile& list_file);
// Loads the first 20 entries in use and counts all entries in use; LastField
// is first + EntryCount - 1.
LoadedList LoadList(RecordFile& list_file, std::int16_t first);
// The 20 grid fields for the loaded entries.
GridFields BuildGrid(const LoadedList& loaded);

}  // namespace dbdel
