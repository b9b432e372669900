// The removal state: what the main flow owns for one run and hands to its
// steps, each taking what it needs and returning what it decided. Index i
// (1 to 20) of ListEntries, RecordNumbers and GridFields always names the same
// entry; the arrays are 0-based, so entry i is element i - 1.
#pragma once

#include <array>
#include <cstdint>

#include "dblist/database_entry.h"
#include "dblist/list_core.h"
#include "fields/field_grid.h"
#include "input/key_code.h"

namespace dbdel {

inline constexpr int kMaxEntries = 20;

using GridFields = std::array<ScreenField, kMaxEntries>;  // the 4 x 5 grid

// What LoadList found in the list file.
struct LoadedList {
  std::array<DatabaseEntry, kMaxEntries> ListEntries{};   // the first 20 entries in use, in record order
  std::array<std::int32_t, kMaxEntries> RecordNumbers{};  // entry i is record RecordNumbers[i - 1]
  std::int16_t EntryCount = 0;                            // entries loaded, 0 to 20
  std::int16_t LastField = 0;                             // the last grid field in use
};

// How the selection ended.
struct Selection {
  KeyCode SelectionKey = 0;  // Enter, Esc or F1
  EntryInUse Chosen;         // on Enter: the entry that was current, as loaded, with its record number
};

struct RemovalState {
  DbList ListFile;  // DBList, and the count of its entries in use
  LoadedList Loaded;
  GridFields Grid;
  Selection Choice;
};

}  // namespace dbdel
