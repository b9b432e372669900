// The list core: DBList's entries in use and the removal of one, as values in
// and out, for every caller that lists or removes (the selection screen,
// and the script mode's --list and --remove). It knows nothing of screens, keys or the fatal report: a failure
// comes back as a RecordFileFailure (the record-file code, the record number,
// the file name) for the caller to report in its own way.
//
// Contract.
// - A DbList is the caller's, from OpenDbList to CloseDbList. In between,
//   ReadEntriesInUse may run any number of times and RemoveEntry at most
//   once. After a Failed outcome the caller stops: the list is not closed,
//   nothing more is written, and the end of the process closes the file.
// - OpenDbList opens the file with record size 15 and checks its header.
//   Opened for reading and writing, it holds an advisory write lock on the
//   whole file from the open to the close (taken before the header is
//   read), so that a second copy is told at once that the list is in use.
//   NotOpened (failure.code the DOS code: missing, read-only, no handle
//   left) and Locked (another process holds the lock) mean nothing was read,
//   no descriptor is left open, and the caller may try again; Failed means
//   the file opened but its header is wrong for record size 15 or could not
//   be read (record 0). A file system without locks does not stop the open:
//   the checks below stand guard alone.
// - ReadEntriesInUse reads records 1 to the file's last whole record at the
//   open, in order, in large blocks, and hands each entry in use (status 0)
//   to the visitor with its record number, as a view of its bytes where the
//   block holds them (ReadEntryBlocks hands out the block itself); nothing
//   is kept or copied, so memory stays flat whatever the file holds. It
//   reads past UsedRecordCount: a header whose free count is off must not
//   hide entries in use. It counts them in EntriesInUse. Before each block
//   it polls the ending signals: Stopped (with the signal) when one has
//   come, nothing written.
// - RemoveEntry first checks that DBList is still what was read, since not
//   every program takes locks: the name still names the open file (device
//   and inode), the header record on disk holds the bytes read at the open,
//   and the chosen record is inside the file and holds the bytes loaded. A
//   check that finds otherwise (a short read, other bytes, a name that now
//   names another file or none) is Changed, and nothing is written; a check
//   whose own read fails with an I/O error is Failed, a failed read (100)
//   of what it was reading (record 0 for the header and the identities).
//   Otherwise it writes the chosen record as deleted: bytes 0-3 the header's
//   FirstFree as read (-1 where that is 0, which would read as in use),
//   bytes 4-14 the header record's bytes 4-14 as read, in one write inside
//   a sector, else the status first, and made durable (records/
//   record_file.h). The list's header values do not change, so the header
//   written at the close is the one read. Once the record is durable, the
//   name must still name the open file: where another program put another
//   file in its place meanwhile, the removal is Replaced (the recorder told
//   Failed, kReplacedDuringRemoval), and nothing more is written; a check
//   whose read fails is Failed, the record written.
// - A removal has a recorder (dblist/removal_recorder.h): the journal of
//   removals, or NoRemovalRecorder, which keeps nothing and is told nothing.
//   Once the checks have passed, and before the first write, RemoveEntry
//   hands one that keeps the removal planned: the record's bytes as loaded
//   and as they will be, the header as read, DBList's identity and
//   permission bits, and, when the entry was the only one in use, the whole
//   file's bytes up to the recorder's limit (a failed read of them is
//   Failed, as the checks' reads are). A recorder that answers false makes
//   it NotRecorded, nothing written. An ending signal that came by then
//   stops the removal (Stopped, the recorder told it Failed). A record write
//   that fails is told Failed only where the record still holds its bytes
//   as loaded; where it does not, the recorder is told nothing, and the
//   file shows what was written. CloseDbList tells it Done, erased or not,
//   once a removal's record is written, whatever becomes of the close.
// - CloseDbList writes the header back (FirstFree to RecordSize as read,
//   zeros after) and makes it durable, only where the header on disk still
//   holds the bytes read at the open (another program's header is left as it
//   is) and does not already hold those it would write. When the entry
//   removed was the only one in use at the last reading, the file is read
//   again for entries in use (to its length now); only if it holds none and
//   the name itself is the open file (not a symbolic link to it, which
//   stays, written through) is the name deleted, just before the close, and
//   the directory synced, so that the erase is durable once the close
//   returns. A delete that fails is not reported; a sync that fails is, as
//   the DOS code, record 0.
// - A read of the directory that fails while DBList's name is looked for
//   (it may be there in another spelling) is never taken for a missing or
//   changed list: it is a failed read of record 0 (ListNameNotRead).
// - After Failed, Changed, Replaced or Stopped the caller stops: the list is not
//   closed, nothing more is written, and the end of the process closes the
//   file (and drops the lock).
//
// A script mode needs nothing here but these calls: it lists with the
// visitor and removes with the same calls, so it writes the same bytes and
// erases exactly when the screen does.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "dblist/database_entry.h"
#include "dblist/removal_recorder.h"
#include "records/record_file.h"

namespace dbdel {

inline constexpr std::string_view kListFileName = "DBList";
// Why a removal that another program's file under the name made void ended.
inline constexpr std::string_view kReplacedDuringRemoval = "DBList was replaced by another program during the removal";
// Records read by one file call: 120 KiB, so a huge file goes by in few
// calls while the ending signals are still polled every few microseconds.
inline constexpr std::int32_t kBlockRecords = 8192;

// The list file while it is open, and what its last reading found.
struct DbList {
  RecordFile Records;             // record size 15; the header as read at the open
  std::int32_t EntriesInUse = 0;  // counted by the last ReadEntriesInUse
  bool Removed = false;           // RemoveEntry's record is written and made durable
  bool Erased = false;            // CloseDbList deleted the file
};

// One entry in use: its record number and its 15 bytes as read.
struct EntryInUse {
  std::int32_t record = 0;
  DatabaseEntry entry;
};

// An entry in use where it lies in the block read: valid during the visit
// only; Copy() is what a caller keeps.
struct EntryInUseView {
  std::int32_t record = 0;
  EntryView entry;

  EntryInUse Copy() const { return {record, entry.Copy()}; }
};

// Up to 64 records of a block, where they lie: the first's number, and a
// bit for each record that is an entry in use.
struct EntryRun {
  static constexpr std::int32_t kRecords = 64;
  const std::uint8_t* bytes = nullptr;  // the first record's 15 bytes, the others after it
  std::int32_t first = 0;
  std::int32_t count = 0;    // records in the run, 1 to 64
  std::uint64_t in_use = 0;  // bit i: record first + i is an entry in use

  std::int32_t InUseCount() const { return std::popcount(in_use); }
  // Calls visit(EntryInUseView) for each entry in use, in record order.
  template <typename Visit>
  void ForEachInUse(Visit&& visit) const {
    // Copied, so that a visitor's stores of chars, which may alias
    // anything, do not make each entry load them again.
    const std::uint8_t* const at = bytes;
    const std::int32_t number = first;
    if (in_use == ~std::uint64_t{0}) {
      // A run all in use, the whole of a full list, goes by without
      // looking for the bits.
      for (std::int32_t i = 0; i < kRecords; ++i) {
        visit(EntryInUseView{number + i, EntryView(at + static_cast<std::ptrdiff_t>(i) * kEntrySize)});
      }
      return;
    }
    for (std::uint64_t left = in_use; left != 0; left &= left - 1) {
      const int i = std::countr_zero(left);
      visit(EntryInUseView{number + i, EntryView(at + static_cast<std::ptrdiff_t>(i) * kEntrySize)});
    }
  }
};

// One block of records as read, whole records only, in runs of 64 (the
// last may be shorter): valid during the visit only.
class EntryBlock {
 public:
  EntryBlock(const std::uint8_t* bytes, std::int32_t first, std::int32_t count, std::span<const std::uint64_t> in_use)
      : bytes_(bytes), first_(first), count_(count), in_use_(in_use) {}
  std::int32_t First() const { return first_; }
  std::int32_t Count() const { return count_; }
  std::size_t Runs() const { return in_use_.size(); }
  EntryRun Run(std::size_t k) const {
    const auto offset = static_cast<std::int32_t>(k) * EntryRun::kRecords;
    return {bytes_ + static_cast<std::ptrdiff_t>(offset) * kEntrySize, first_ + offset,
            std::min(EntryRun::kRecords, count_ - offset), in_use_[k]};
  }
  // Record n, where it is one of the block's and an entry in use.
  std::optional<EntryInUseView> InUseAt(std::int32_t n) const {
    if (n < first_ || n - first_ >= count_) return std::nullopt;
    const auto i = static_cast<std::size_t>(n - first_);
    if ((in_use_[i / EntryRun::kRecords] >> (i % EntryRun::kRecords) & 1) == 0) return std::nullopt;
    return EntryInUseView{n, EntryView(bytes_ + i * kEntrySize)};
  }
  template <typename Visit>
  void ForEachInUse(Visit&& visit) const {
    for (std::size_t k = 0; k < Runs(); ++k) Run(k).ForEachInUse(visit);
  }

 private:
  const std::uint8_t* bytes_;
  std::int32_t first_;
  std::int32_t count_;
  std::span<const std::uint64_t> in_use_;
};

// How a step of the core ended.
enum class ListOutcome {
  Succeeded,    // the step did what it was asked; a check found DBList as read
  NotOpened,    // OpenDbList only: the file could not be opened
  Locked,       // OpenDbList only: another process holds the file's lock
  Failed,       // a record-file failure
  Changed,      // RemoveEntry only: DBList is no longer what was read; nothing written
  NotRecorded,  // RemoveEntry only: the recorder could not record the removal; nothing written
  Replaced,     // RemoveEntry only: written, but the name now names another file; nothing more written
  Stopped,      // an ending signal came while the records were read
};

struct ListResult {
  ListOutcome outcome = ListOutcome::Succeeded;
  RecordFileFailure failure;  // NotOpened, Locked: the DOS code; Failed: code, record and name
  int signal = 0;             // Stopped: the ending signal
};

using EntryVisitor = std::function<void(const EntryInUseView&)>;
// A block of records at a time, in record order.
using EntryBlockVisitor = std::function<void(const EntryBlock&)>;

// How the list is opened: for a removal, or only to be read (a listing,
// which can read a list that may not be written, and writes nothing).
enum class DbListAccess { ReadWrite, ReadOnly };

// The failure a read of the directory that failed while the list's name
// was looked for is: a failed read (100) of record 0.
RecordFileFailure ListNameNotRead(int system_error, std::string_view name = kListFileName);
// Opens the list file and loads its header.
[[nodiscard]] ListResult OpenDbList(DbList& list, std::string_view name = kListFileName,
                                    DbListAccess access = DbListAccess::ReadWrite);
// Hands each entry in use to visit, in record order, and counts them.
[[nodiscard]] ListResult ReadEntriesInUse(DbList& list, const EntryVisitor& visit);
// ReadEntriesInUse, handing out each block as read, so that a listing of
// millions makes one call for thousands of records and copies nothing.
[[nodiscard]] ListResult ReadEntryBlocks(DbList& list, const EntryBlockVisitor& visit);
// Marks the chosen entry's record deleted, if DBList is still as read,
// telling the recorder before the first write.
[[nodiscard]] ListResult RemoveEntry(DbList& list, const EntryInUse& chosen, RemovalRecorder& recorder);
// Writes the header back where it is unchanged and closes; erases the file
// when removed was its only entry in use and none is in use now. The
// recorder of a removal is told its outcome.
[[nodiscard]] ListResult CloseDbList(DbList& list, bool removed, RemovalRecorder& recorder);

}  // namespace dbdel
