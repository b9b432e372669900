// The removal state: what the main flow, the list loading, the selection
// screen and the confirmation share for one run. Index i (1 to 20) of
// ListEntries, RecordNumbers and GridFields always names the same entry; the
// arrays are 0-based, so entry i is element i - 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fields/field_grid.h"
#include "main/database_entry.h"
#include "records/record_file.h"

namespace dbdel {

inline constexpr int kMaxEntries = 20;
inline constexpr std::size_t kAnswerCapacity = 80;
// The answer before any question was answered: the one character 255.
inline const std::string kNoAnswer = std::string(1, '\xFF');

extern RecordFile ListFile;                                // DBList, record size 15
extern std::string Answer;                                 // "Y", "N", empty or kNoAnswer
extern std::array<DatabaseEntry, kMaxEntries> ListEntries;  // the entries in use, in record order
extern std::array<std::int32_t, kMaxEntries> RecordNumbers;  // entry i is record RecordNumbers[i - 1]
extern std::int16_t EntryCount;                            // entries loaded, 0 to 20
extern std::int16_t LastField;                             // the last grid field in use
extern std::array<ScreenField, kMaxEntries> GridFields;    // the 4 x 5 grid
extern KeyCode SelectionKey;                               // Enter, Esc or F1 when the selection ends
extern std::int32_t ChosenRecord;                          // the record current at Enter
// Entries in use in the whole file, also those past the twentieth: the file
// is erased only when the removed entry was the only one.
extern std::int32_t EntriesInUse;

// Resets the state for a new run.
void InitRemovalState();

}  // namespace dbdel
