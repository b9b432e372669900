// Opening DBList (asking whether to retry while it cannot be opened),
// loading its entries in use, and building the 4 x 5 grid of their names.
#pragma once

#include <array>
#include <cstdint>

namespace dbdel {

inline constexpr std::array<std::int16_t, 4> GridColumns = {8, 26, 44, 62};
inline constexpr std::array<std::int16_t, 5> GridRows = {8, 10, 12, 14, 16};

// Opens DBList into ListFile; on return it is open and Answer is the
// no-answer text, or the open failed and the user answered "N".
void OpenList();
// Loads the first 20 entries in use into ListEntries and RecordNumbers, and
// counts all entries in use; LastField := first + EntryCount - 1.
void LoadList(std::int16_t first);
// Fills all 20 GridFields from ListEntries.
void BuildGrid();

}  // namespace dbdel
