// The confirmation box and the removal.
#include "main/confirmation.h"

#include "main/message_box.h"

namespace dbdel {
namespace {

// The chain's end value put into a removed record when the file's header has
// none: a 0 there would leave the record reading as an entry in use.
constexpr std::int32_t kChainEnd = -1;

}  // namespace

bool ConfirmAndRemove(const RecordFile& list_file, std::int32_t record) {
  if (AskYesNo(13, "Are you sure you want to?  (Y/N)", 15, 43) != "Y") return false;
  // The removal's own handle: the free chain that DeleteRecord grows in it
  // is dropped with it, and the removed record links to the head as read.
  RecordFile removal = list_file;
  if (removal.FirstFree == 0) removal.FirstFree = kChainEnd;
  DeleteRecord(removal, record);
  return true;
}

}  // namespace dbdel
