// The list core on the record-file layer: one handle for the whole run, read
// record by record; the removal goes through a handle of its own.
#include "dblist/list_core.h"

namespace dbdel {
namespace {

// The chain's end value put into a removed record when the file's header has
// none: a 0 there would leave the record reading as an entry in use.
constexpr std::int32_t kChainEnd = -1;

ListResult From(const RecordFileResult& result) {
  if (!result) return {};
  return {ListOutcome::Failed, *result};
}

}  // namespace

ListResult OpenDbList(DbList& list, std::string_view name, DbListAccess access) {
  list = DbList{};
  const std::uint8_t mode = access == DbListAccess::ReadOnly ? kDosReadOnly : kDosReadWrite;
  const OpenRecordFileResult open = OpenRecordFile(list.ListFile, name, kEntrySize, mode);
  if (!open.RecordFileOK) return {ListOutcome::NotOpened, *open.failure};
  return From(open.failure);
}

ListResult ReadEntriesInUse(DbList& list, const EntryVisitor& visit) {
  list.EntriesInUse = 0;
  const std::int32_t last = list.ListFile.RecordCount - 1;
  EntryInUse in_use;
  for (std::int32_t r = 1; r <= last; ++r) {
    if (RecordFileResult failure = GetRecord(list.ListFile, r, in_use.entry.bytes)) return From(failure);
    if (in_use.entry.EntryStatus() != 0) continue;
    ++list.EntriesInUse;
    in_use.record = r;
    visit(in_use);
  }
  return {};
}

ListResult RemoveEntry(DbList& list, const EntryInUse& chosen) {
  // DeleteRecord links the record to the chain's head and grows the chain in
  // the handle it is given: this copy, dropped here, so the list keeps the
  // header as read and the close writes it back unchanged.
  RecordFile removal = list.ListFile;
  if (removal.FirstFree == 0) removal.FirstFree = kChainEnd;
  return From(DeleteRecord(removal, chosen.record));
}

ListResult CloseDbList(DbList& list, bool removed) {
  // Entries past the twentieth count too: the file goes only when nothing
  // in it is left in use.
  if (removed && list.EntriesInUse == 1) return From(EraseRecordFile(list.ListFile));
  return From(CloseRecordFile(list.ListFile));
}

}  // namespace dbdel
