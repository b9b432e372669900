// The question "Are you sure you want to?" and the removal of the chosen
// entry.
#pragma once

#include "dblist/list_core.h"
#include "settings/screen_settings.h"

namespace dbdel {

// Asks for "Y" or "N"; on "Y" marks the chosen entry's record deleted and
// returns true. The list's header stays as read, so the header that the main
// flow writes back keeps the values the file had.
bool ConfirmAndRemove(const ScreenSettings& settings, DbList& list, const EntryInUse& chosen);

}  // namespace dbdel
