// The confirmation box and the removal.
#include "main/confirmation.h"

#include "main/list_file.h"
#include "main/message_box.h"

namespace dbdel {

Removal ConfirmAndRemove(const ScreenSettings& settings, DbList& list, const EntryInUse& chosen,
                         RemovalRecorder& recorder) {
  if (AskYesNo(settings, 13, "Are you sure you want to?  (Y/N)", 15, 43) != "Y") return Removal::Kept;
  ListResult removal = RemoveEntry(list, chosen, recorder);
  // The screen goes on, unrecorded, where a recorder stops the removal.
  if (removal.outcome == ListOutcome::NotRecorded) {
    NoRemovalRecorder unrecorded;
    removal = RemoveEntry(list, chosen, unrecorded);
  }
  if (removal.outcome == ListOutcome::Changed) return Removal::ListChanged;
  if (removal.outcome == ListOutcome::Replaced) return Removal::ListReplaced;
  ReportIfFailed(removal);
  return Removal::Removed;
}

}  // namespace dbdel
