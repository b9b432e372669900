// The list core: DBList's entries in use and the removal of one, as values in
// and out, for every caller that lists or removes (the selection screen
// today). It knows nothing of screens, keys or the fatal report: a failure
// comes back as a RecordFileFailure (the record-file code, the record number,
// the file name) for the caller to report in its own way.
//
// Contract.
// - A DbList is the caller's, from OpenDbList to CloseDbList. In between,
//   ReadEntriesInUse may run any number of times and RemoveEntry at most
//   once. After a Failed outcome the caller stops: the list is not closed,
//   nothing more is written, and the end of the process closes the file.
// - OpenDbList opens the file for reading and writing with record size 15
//   and checks its header. NotOpened (failure.code the DOS code: missing,
//   read-only, no handle left) means nothing was read and the caller may try
//   again; Failed means the file opened but its header is wrong for record
//   size 15 or could not be read (record 0).
// - ReadEntriesInUse reads records 1 to the file's last whole record, in
//   order, and hands each entry in use (status 0) to the visitor with its
//   record number; nothing is kept, so memory stays flat whatever the file
//   holds. It reads past UsedRecordCount: a header whose free count is off
//   must not hide entries in use. It counts them in EntriesInUse.
// - RemoveEntry writes the chosen record as deleted: bytes 0-3 the header's
//   FirstFree as read (-1 where that is 0, which would read as in use),
//   bytes 4-14 the header record's bytes 4-14 as read. The list's header
//   values do not change, so the header written at the close is the one read.
// - CloseDbList writes the header back (FirstFree to RecordSize as read,
//   zeros after) and closes the file. When the entry removed was the only one
//   in use at the last reading, it then deletes the file by its name; a
//   delete that fails is not reported.
//
// Room for what comes next, each in one place:
// - Sharing the file: a lock on the whole file belongs in OpenDbList, right
//   after the open and before the header read; "locked by another process"
//   is an outcome beside NotOpened, on which a caller retries as it does
//   there. The checks before a write go first thing in RemoveEntry (the list
//   holds the header record as read in ListFile.HeaderRecord, the chosen
//   entry its 15 bytes as loaded) and in CloseDbList; a failed check is an
//   outcome of its own, with nothing written.
// - Big files: ReadEntriesInUse is the one loop over the records, so reading
//   in large blocks and polling the ending signals go there, and a stop is
//   an outcome of its own.
// - A script mode: nothing here needs a screen; a script lists with the
//   visitor and removes with the same calls, so it writes the same bytes and
//   erases exactly when the screen does.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "dblist/database_entry.h"
#include "records/record_file.h"

namespace dbdel {

inline constexpr std::string_view kListFileName = "DBList";

// The list file while it is open, and what its last reading found.
struct DbList {
  RecordFile ListFile;            // record size 15; the header as read at the open
  std::int32_t EntriesInUse = 0;  // counted by the last ReadEntriesInUse
};

// One entry in use: its record number and its 15 bytes as read.
struct EntryInUse {
  std::int32_t record = 0;
  DatabaseEntry entry;
};

// How a step of the core ended.
enum class ListOutcome {
  Done,
  NotOpened,  // OpenDbList only: the file could not be opened
  Failed,     // a record-file failure
};

struct ListResult {
  ListOutcome outcome = ListOutcome::Done;
  RecordFileFailure failure;  // NotOpened: the DOS code; Failed: code, record and name
};

using EntryVisitor = std::function<void(const EntryInUse&)>;

// How the list is opened: for a removal, or only to be read (a listing,
// which can read a list that may not be written, and writes nothing).
enum class DbListAccess { ReadWrite, ReadOnly };

// Opens the list file and loads its header.
[[nodiscard]] ListResult OpenDbList(DbList& list, std::string_view name = kListFileName,
                                    DbListAccess access = DbListAccess::ReadWrite);
// Hands each entry in use to visit, in record order, and counts them.
[[nodiscard]] ListResult ReadEntriesInUse(DbList& list, const EntryVisitor& visit);
// Marks the chosen entry's record deleted.
[[nodiscard]] ListResult RemoveEntry(DbList& list, const EntryInUse& chosen);
// Writes the header back and closes; erases the file when removed was its only entry in use.
[[nodiscard]] ListResult CloseDbList(DbList& list, bool removed);

}  // namespace dbdel
