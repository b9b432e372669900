// What `--undo` does with the removal it chose (undo_choice.h), decided from
// the journal's record of the removal and what the caller found in DIR, as
// a value: a plan of writes, or a refusal with its message and reason.
// The caller holds DBList's lock while it looks and while it writes.
//
// In place, only when nothing took the record meanwhile: DBList must be the
// file of the removal (device and inode), and record N must hold the bytes
// the removal wrote, or the removal's status with the old bytes 4-14 (an
// undo cut short between its two writes), or the old 15 bytes (an undo cut
// short after the record). A record not in use whose every byte is the old
// one or the one the removal wrote is one of these torn by a power cut at a
// sector boundary (a removal's write or an undo's), and is taken back the
// same way. Bytes 4-14 go back first where they are not back yet, then the
// status, each write synced before the next, so that a power cut never
// leaves the entry in use under bytes it did not have. The header gets its
// bytes from before the removal back when it holds exactly what the
// removal's close wrote (the header as read, byte 14 then 0), and is left
// as it is otherwise.
//
// Made again, when the removal erased DBList (its outcome is erased, or it
// was cut off and was the list's only entry) and no file of that name is in
// DIR now: from the kept list, with the removal's permission bits but for
// set-user-ID, set-group-ID and sticky, which a data file never needs and a
// journal line must not be able to give. A file of that name that holds
// exactly the kept list, where the removal erased it or was cut off, is one
// an undo cut short made again (or one the removal never wrote): what is
// left is done, the directory's sync and the journal's line.
//
// Everything else is refused, and nothing is written. The journal's fields
// are data, compared, never trusted: its dir is never opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_event.h"
#include "journal/journal_history.h"
#include "journal/undo_choice.h"

namespace dbdel {

// What the caller found in DIR, under the lock.
struct ListOnDisk {
  bool exists = false;  // a file named DBList, in any letter case
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::optional<EntryBytes> header;  // record 0; none when the file is shorter
  std::optional<EntryBytes> record;  // record N; none when it lies past the end
  // The whole file, where the removal wants it read (WantsWholeList).
  std::optional<std::string> bytes;
};

// One write of the plan, into one record of DBList from its byte offset
// on; each is synced before the next.
struct ListWrite {
  std::int32_t record = 0;
  std::size_t offset = 0;  // within the record
  std::string bytes;
  bool operator==(const ListWrite&) const = default;
};

struct UndoPlan {
  std::int32_t record = 0;
  std::string name;  // the entry's name bytes
  // In place: the writes in order (none when record N is back already).
  std::vector<ListWrite> writes;
  // Made again: the file's bytes and its permission bits.
  bool make_again = false;
  std::string list;
  std::uint32_t mode = 0;
  // The file is there again already, byte for byte: what is left is the
  // directory's sync, then the journal's line.
  bool made_already = false;
};

// Why an undo is refused; the caller gives each its exit status.
enum class UndoRefusalReason {
  Nothing,  // nothing to undo in DIR
  NotKept,  // the erased list was too large to keep
  Damaged,  // the journal's record of the removal is damaged
  Changed,  // DBList is gone, replaced or changed since the removal
};

// Refused: the text after "dbdel: " and why.
struct UndoRefusal {
  std::string message;
  UndoRefusalReason reason = UndoRefusalReason::Changed;
  bool operator==(const UndoRefusal&) const = default;
};

using UndoDecision = std::variant<UndoPlan, UndoRefusal>;

// The plan or the refusal for the removal chosen, its outcome in the
// journal (Done, Erased or CutOff) and what is on disk.
UndoDecision DecideUndo(const RemovalEvent& removal, RemovalOutcome outcome, const ListOnDisk& disk);

// Whether the decision wants DBList's whole bytes (ListOnDisk::bytes): for
// a list the removal kept, which it erased or may have erased, and which an
// undo cut short after making it again left there.
bool WantsWholeList(const RemovalEvent& removal, RemovalOutcome outcome);

// The refusal for a choice that chose nothing (Nothing or Damaged); dir is
// DIR as the messages show it.
UndoRefusal ChoiceRefusal(const UndoChoice& choice, std::string_view dir);

}  // namespace dbdel
