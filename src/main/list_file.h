// Opening DBList (asking whether to retry while it cannot be opened),
// loading its entries in use, building the 4 x 5 grid of their names, and
// closing it at the end. These are the list core's steps as the interactive
// run takes them: a failure ends in the fatal report.
#pragma once

#include <array>
#include <cstdint>

#include "dblist/list_core.h"
#include "main/removal_state.h"
#include "settings/screen_settings.h"

namespace dbdel {

inline constexpr std::array<std::int16_t, 4> GridColumns = {8, 26, 44, 62};
inline constexpr std::array<std::int16_t, 5> GridRows = {8, 10, 12, 14, 16};

// The interactive run's answer to a step of the list core that failed or was
// stopped: the fatal report, or the end of the run with 128 + the ending
// signal; both end the program.
void ReportIfFailed(const ListResult& result);

// Opens DBList, asking whether to try again while it cannot be opened (or
// another copy holds it); false when the user answered "N".
bool OpenList(const ScreenSettings& settings, DbList& list);
// Loads the first 20 entries in use; LastField is first + EntryCount - 1.
LoadedList LoadList(DbList& list, std::int16_t first);
// The 20 grid fields for the loaded entries.
GridFields BuildGrid(const LoadedList& loaded);
// Writes the header back and closes the list, or erases it when removed was
// its only entry in use; the recorder of the removal is told its outcome.
void CloseList(DbList& list, bool removed, RemovalRecorder& recorder);

}  // namespace dbdel
