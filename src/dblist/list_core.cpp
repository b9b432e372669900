// The list core on the record-file layer: one handle for the whole run, read
// in blocks of records; the removal goes through a handle of its own; every
// write is preceded by the checks that the file is still the one read.
#include "dblist/list_core.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "pc/machine.h"
#include "records/failure_text.h"

namespace dbdel {
namespace {

// The chain's end value put into a removed record when the file's header has
// none: a 0 there would leave the record reading as an entry in use.
constexpr std::int32_t kChainEnd = -1;

ListResult ListResultOf(const RecordFileResult& result) {
  if (!result) return {};
  return {ListOutcome::Failed, *result};
}

// Bit i set where record i from `record` is in use, for a whole run:
// written out, so that the records are tested side by side rather than one
// after another.
template <std::size_t... k>
std::uint64_t InUseBits(const std::uint8_t* record, std::index_sequence<k...>) {
  return ((static_cast<std::uint64_t>(RecordInUse(record + k * kEntrySize)) << k) | ...);
}
std::uint64_t InUseBits(const std::uint8_t* record, std::int32_t count) {
  if (count == EntryRun::kRecords) return InUseBits(record, std::make_index_sequence<EntryRun::kRecords>());
  std::uint64_t bits = 0;
  for (std::int32_t i = 0; i < count; ++i, record += kEntrySize) {
    bits |= static_cast<std::uint64_t>(RecordInUse(record)) << i;
  }
  return bits;
}

// The buffer the records are read into, and a bit for each that is in use,
// made once for the session and kept, so that memory stays the same
// whatever the file's size and however often it is read. It is never
// cleared: only the records a read filled are looked at, and a short list
// touches only the pages it reads into.
struct ReadBlock {
  static constexpr std::size_t kBytes = static_cast<std::size_t>(kBlockRecords) * kEntrySize;
  static constexpr std::size_t kRuns = kBlockRecords / EntryRun::kRecords;
  static_assert(kBlockRecords % EntryRun::kRecords == 0);
  std::unique_ptr<std::uint8_t[]> bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kBytes);
  std::array<std::uint64_t, kRuns> in_use;
};

// Reads records 1 to last in blocks, handing out each block's records as
// they lie, and polls the ending signals before each block.
ListResult ScanEntries(DbList& list, std::int32_t last, const EntryBlockVisitor& visit) {
  list.EntriesInUse = 0;
  ReadBlock& read = SessionOwned<ReadBlock>();
  const std::span<std::uint8_t> block(read.bytes.get(), ReadBlock::kBytes);
  for (std::int32_t first = 1; first <= last;) {
    if (const int signal = PendingEndSignal()) return {ListOutcome::Stopped, {}, signal};
    const std::int32_t count = std::min(kBlockRecords, last - first + 1);
    std::int32_t done = 0;
    const RecordFileResult failure = GetRecords(list.Records, first, count, block, done);
    // The records read whole before a failure are handed out first, as a
    // reading one record at a time would have.
    if (done > 0) {
      std::size_t runs = 0;
      std::int32_t in_use = 0;
      for (std::int32_t i = 0; i < done; i += EntryRun::kRecords) {
        const std::uint64_t bits = InUseBits(block.data() + static_cast<std::ptrdiff_t>(i) * kEntrySize,
                                             std::min(EntryRun::kRecords, done - i));
        read.in_use[runs++] = bits;
        // Counted without a call for the common runs, none or all in use:
        // the count is a library call where the processor has no
        // instruction for it.
        if (bits != 0) in_use += bits == ~std::uint64_t{0} ? EntryRun::kRecords : std::popcount(bits);
      }
      list.EntriesInUse += in_use;
      visit(EntryBlock(block.data(), first, done, std::span(read.in_use).first(runs)));
    }
    if (failure) return ListResultOf(failure);
    first += count;
  }
  return {};
}

// A check that DBList is still as read: it is (Succeeded), it is not (Changed:
// another program's change, and a short read is one), or the check's own
// read failed with an I/O error (Failed: a failed read, 100 of the record
// it was reading, 0 for the header and the file's identity).
ListResult StillAsRead() { return {}; }
ListResult Changed() { return {ListOutcome::Changed, {}}; }

ListResult FailedRead(const DbList& list, std::int32_t record, int system_error) {
  return {ListOutcome::Failed, {kRecordNotRead, record, list.Records.File.name, RecordStep::Read, system_error}};
}

// Whether the name still names the file that is open: a name that now
// stands for another file or for none is a change. Followed, a symbolic
// link names the file it leads to; described, only the file itself names
// it (the erase must not delete a link and leave the file with its entries).
ListResult NameNamesOpenFile(const DbList& list, LinkRule links = LinkRule::Follow) {
  FileIdentity open;
  if (FileObjectIdentity(list.Records.File, open) != kDosOk) return FailedRead(list, 0, DosExtendedError());
  FileStatus named;
  if (DosNameStatus(list.Records.File.name, links, named) != kDosOk) {
    const int error = DosExtendedError();
    return error == ENOENT ? Changed() : FailedRead(list, 0, error);
  }
  return open == named.identity ? StillAsRead() : Changed();
}

// Whether record n on disk holds exactly bytes.
ListResult RecordHolds(DbList& list, std::int32_t n, std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kMaxRecordSize> now{};
  const std::span<std::uint8_t> record = std::span(now).first(bytes.size());
  if (const RecordFileResult failure = GetRecord(list.Records, n, record)) {
    // A record not there whole is a change; an error in reading it is not.
    return failure->system_error == 0 ? Changed() : ListResult{ListOutcome::Failed, *failure};
  }
  return std::equal(record.begin(), record.end(), bytes.begin()) ? StillAsRead() : Changed();
}

ListResult HeaderAsRead(DbList& list) {
  return RecordHolds(list, 0, std::span(list.Records.HeaderRecord).first(list.Records.File.record_size));
}

// The first of the checks that does not find DBList as read, or Succeeded.
template <typename... Checks>
ListResult AllStillAsRead(Checks... checks) {
  ListResult result;
  // Each check runs only while those before it found DBList as read.
  static_cast<void>(((result = checks(), result.outcome == ListOutcome::Succeeded) && ...));
  return result;
}

// The first kEntrySize bytes of a record.
EntryBytes EntryBytesOf(const std::array<std::uint8_t, kMaxRecordSize>& record) {
  EntryBytes bytes{};
  std::copy_n(record.begin(), kEntrySize, bytes.begin());
  return bytes;
}

// The removal about to be written, for its recorder: removal is the handle
// that DeleteRecord will write with.
ListResult PlanRemoval(const DbList& list, const RecordFile& removal, const EntryInUse& chosen,
                       const RemovalRecorder& recorder, PlannedRemoval& planned) {
  planned.record = chosen.record;
  planned.before = chosen.entry.bytes;
  planned.after = EntryBytesOf(DeletedRecordBytes(removal));
  planned.header = EntryBytesOf(list.Records.HeaderRecord);
  planned.only_entry = list.EntriesInUse == 1;
  FileStatus status;
  if (FileObjectStatus(list.Records.File, status) != kDosOk) return FailedRead(list, 0, DosExtendedError());
  planned.identity = status.identity;
  planned.permissions = status.permissions;
  planned.owner = status.owner;
  planned.group = status.group;
  if (planned.only_entry && status.size <= recorder.KeptListLimit()) {
    // The kept list is the file's bytes, not its records: the undo makes
    // the file again from them.
    std::string bytes;
    if (RecordFileResult failure = ReadRecordFileBytes(list.Records, status.size, bytes)) return ListResultOf(failure);
    planned.list = std::move(bytes);
  }
  return {};
}

// Why a removal that a signal stopped before its write was not written.
std::string SignalBeforeWrite(int signal) {
  return "ended by signal " + std::to_string(signal) + " before DBList was written";
}

// Writes the header back where it is unchanged, erases the file when that
// is due, and closes.
ListResult CloseAfterRemoval(DbList& list, bool removed) {
  // Another program's header is left as it is: nothing of the user's choice
  // is in it. The header written is made durable before anything else.
  ListResult header = HeaderAsRead(list);
  if (header.outcome == ListOutcome::Failed) return header;
  // A header that already holds what would be written is left alone: a
  // write and a sync for nothing.
  if (header.outcome == ListOutcome::Succeeded && !HeaderWritesAsRead(list.Records)) {
    if (RecordFileResult failure = WriteHeader(list.Records)) return ListResultOf(failure);
    if (RecordFileResult failure = CommitRecordFile(list.Records)) return ListResultOf(failure);
  }
  // Entries past the twentieth count too, and so do entries added since the
  // load: the file goes only when nothing in it is left in use. The name is
  // deleted while the file is still open, so the check of the name and the
  // delete are as close together as they can be.
  if (removed && list.EntriesInUse == 1) {
    std::int32_t records = 0;
    if (RecordFileResult failure = CountRecords(list.Records, records)) return ListResultOf(failure);
    ListResult again = ScanEntries(list, records - 1, [](const EntryBlock&) {});
    if (again.outcome != ListOutcome::Succeeded) return again;
    if (list.EntriesInUse == 0) {
      // A DBList that is a symbolic link was written through, and stays.
      ListResult named = NameNamesOpenFile(list, LinkRule::Describe);
      if (named.outcome == ListOutcome::Failed) return named;
      if (named.outcome == ListOutcome::Succeeded) {
        EraseFile(list.Records.File);
        // A file that cannot be deleted stays; nothing is reported.
        list.Erased = IoResult() == 0;
      }
      // The name's deletion is made durable before the erase is reported.
      if (const int code = list.Erased ? DosCommitDirectory() : kDosOk; code != kDosOk) {
        return {ListOutcome::Failed,
                {static_cast<std::uint16_t>(code), 0, list.Records.File.name, RecordStep::Sync, DosExtendedError()}};
      }
    }
  }
  return ListResultOf(CloseRecordFile(list.Records, HeaderAtClose::Leave));
}

}  // namespace

RecordFileFailure ListNameNotRead(int system_error, std::string_view name) {
  return {kRecordNotRead, 0, std::string(name), RecordStep::Read, system_error};
}

ListResult OpenDbList(DbList& list, std::string_view name, DbListAccess access) {
  list = DbList{};
  const bool writing = access == DbListAccess::ReadWrite;
  // Only a list that may be written is locked: a listing writes nothing.
  const OpenRecordFileResult open =
      OpenRecordFile(list.Records, name, kEntrySize, writing ? kDosReadWrite : kDosReadOnly,
                     writing ? RecordFileLock::WholeFile : RecordFileLock::None);
  if (!open.opened) {
    const RecordFileFailure& failure = *open.failure;
    if (failure.code == kDosReadFault) return {ListOutcome::Failed, ListNameNotRead(failure.system_error, name)};
    const bool locked = failure.code == kDosLockViolation;
    return {locked ? ListOutcome::Locked : ListOutcome::NotOpened, failure};
  }
  return ListResultOf(open.failure);
}

ListResult ReadEntriesInUse(DbList& list, const EntryVisitor& visit) {
  return ScanEntries(list, list.Records.RecordCount - 1,
                     [&visit](const EntryBlock& block) { block.ForEachInUse(visit); });
}

ListResult ReadEntryBlocks(DbList& list, const EntryBlockVisitor& visit) {
  return ScanEntries(list, list.Records.RecordCount - 1, visit);
}

ListResult RemoveEntry(DbList& list, const EntryInUse& chosen, RemovalRecorder& recorder) {
  ListResult checked = AllStillAsRead([&] { return NameNamesOpenFile(list); }, [&] { return HeaderAsRead(list); },
                                      [&] { return RecordHolds(list, chosen.record, chosen.entry.bytes); });
  if (checked.outcome != ListOutcome::Succeeded) return checked;
  // DeleteRecord links the record to the chain's head and grows the chain in
  // the handle it is given: this copy, dropped here, so the list keeps the
  // header as read and the close writes it back unchanged.
  RecordFile removal = list.Records;
  if (removal.FirstFree == 0) removal.FirstFree = kChainEnd;
  // A recorder that keeps nothing is told nothing, and nothing is read for it.
  const bool recording = recorder.Keeps();
  if (recording) {
    PlannedRemoval planned;
    if (ListResult plan = PlanRemoval(list, removal, chosen, recorder, planned);
        plan.outcome != ListOutcome::Succeeded) {
      return plan;
    }
    if (!recorder.Removing(planned)) return {ListOutcome::NotRecorded, {}};
    // Recording takes a while (its own syncs): a signal that came
    // meanwhile ends the run before anything is written.
    if (const int signal = PendingEndSignal()) {
      recorder.Failed(SignalBeforeWrite(signal));
      return {ListOutcome::Stopped, {}, signal};
    }
  }
  const RecordFileResult failure = DeleteRecord(removal, chosen.record);
  if (failure && recording && RecordHolds(list, chosen.record, chosen.entry.bytes).outcome == ListOutcome::Succeeded) {
    recorder.Failed(FailureText(*failure));
  }
  if (failure) return ListResultOf(failure);
  list.Removed = true;
  // Another program may have put another file under the name while the
  // record was written: the write then went into a file no one will read.
  ListResult named = NameNamesOpenFile(list);
  if (named.outcome == ListOutcome::Changed) {
    if (recording) recorder.Failed(kReplacedDuringRemoval);
    return {ListOutcome::Replaced, {}};
  }
  return named;
}

ListResult CloseDbList(DbList& list, bool removed, RemovalRecorder& recorder) {
  ListResult closed = CloseAfterRemoval(list, removed);
  // The record was removed whatever became of the close.
  if (removed && recorder.Keeps()) recorder.Done(list.Erased);
  return closed;
}

}  // namespace dbdel
