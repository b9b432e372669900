// The confirmation box and the removal.
#include "main/confirmation.h"

#include "main/list_file.h"
#include "main/message_box.h"

namespace dbdel {

bool ConfirmAndRemove(const ScreenSettings& settings, DbList& list, const EntryInUse& chosen) {
  if (AskYesNo(settings, 13, "Are you sure you want to?  (Y/N)", 15, 43) != "Y") return false;
  ReportIfFailed(RemoveEntry(list, chosen));
  return true;
}

}  // namespace dbdel
