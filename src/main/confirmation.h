// The question "Are you sure you want to?" and the removal of the chosen
// entry.
#pragma once

#include "dblist/list_core.h"
#include "settings/screen_settings.h"

namespace dbdel {

// What became of the chosen entry.
enum class Removal {
  Kept,          // the answer was not "Y"
  Removed,       // its record is marked deleted
  ListChanged,   // "Y", but another program changed DBList meanwhile: nothing was written
  ListReplaced,  // "Y", but another program put another file under the name while the record was written
};

// Asks for "Y" or "N"; on "Y" marks the chosen entry's record deleted, if
// DBList is still as it was read, telling the recorder first. The list's
// header stays as read, so the header that the main flow writes back keeps
// the values the file had.
Removal ConfirmAndRemove(const ScreenSettings& settings, DbList& list, const EntryInUse& chosen,
                         RemovalRecorder& recorder);

}  // namespace dbdel
