// The undo's decision; see undo_plan.h.
#include "journal/undo_plan.h"

#include <algorithm>

namespace dbdel {

namespace {

constexpr std::size_t kStatusBytes = 4;            // bytes 0-3 of a record: its status
constexpr std::size_t kHeaderByteAfterClose = 14;  // the header byte the close writes as 0

UndoRefusal CannotUndo(const std::string& why, UndoRefusalReason reason = UndoRefusalReason::Changed) {
  return {"cannot undo: " + why, reason};
}

// Whether the record is what the removal's writes or an undo's can have
// left: not in use (its status not 0), and every byte the old one or the
// one the removal wrote. That is the removal's record, the undo cut short
// between its writes (the removal's status, the old bytes 4-14), or either
// write torn at a sector boundary by a power cut.
bool LeftByTheRemovalOrAnUndo(const EntryBytes& record, const RemovalEvent& removal) {
  if (RecordInUse(record.data())) return false;
  for (std::size_t i = 0; i < kEntrySize; ++i) {
    if (record[i] != removal.before[i] && record[i] != removal.after[i]) return false;
  }
  return true;
}

std::string Bytes(const EntryBytes& bytes, std::size_t from, std::size_t to) {
  return std::string(reinterpret_cast<const char*>(bytes.data()) + from, to - from);
}

}  // namespace

UndoDecision DecideUndo(const RemovalEvent& removal, RemovalOutcome outcome, const ListOnDisk& disk) {
  UndoPlan plan;
  plan.record = removal.record;
  plan.name = DatabaseEntry{removal.before}.DatabaseName();
  if (!disk.exists) {
    // Only an erase can have taken the file; a removal cut off may have
    // erased it when its entry was the only one in use.
    const bool may_have_erased =
        removal.only_entry && (outcome == RemovalOutcome::Erased || outcome == RemovalOutcome::CutOff);
    if (!may_have_erased) return CannotUndo("DBList is gone");
    if (!removal.list)
      return CannotUndo("the erased list was larger than 1 MiB and was not kept", UndoRefusalReason::NotKept);
    plan.make_again = true;
    plan.list = *removal.list;
    plan.mode = removal.mode & 0777;
    return plan;
  }
  if (WantsWholeList(removal, outcome) && disk.bytes == removal.list) {
    // Byte for byte the list before the removal: made again by an undo cut
    // short, or, cut off, never written.
    plan.made_already = true;
    return plan;
  }
  if (outcome == RemovalOutcome::Erased) return CannotUndo("a new DBList is there since the removal");
  if (disk.dev != removal.dev || disk.ino != removal.ino) return CannotUndo("DBList was replaced since the removal");
  const std::string changed = "record " + std::to_string(removal.record) + " was changed since the removal";
  if (!disk.record || !disk.header) return CannotUndo(changed);

  const EntryBytes& now = *disk.record;
  if (now != removal.before) {
    if (!LeftByTheRemovalOrAnUndo(now, removal)) return CannotUndo(changed);
    if (!std::equal(now.begin() + kStatusBytes, now.end(), removal.before.begin() + kStatusBytes)) {
      plan.writes.push_back({removal.record, kStatusBytes, Bytes(removal.before, kStatusBytes, kEntrySize)});
    }
    plan.writes.push_back({removal.record, 0, Bytes(removal.before, 0, kStatusBytes)});
  }

  EntryBytes closed = removal.header;  // what the removal's close wrote
  closed[kHeaderByteAfterClose] = 0;
  if (*disk.header == closed && closed != removal.header) {
    plan.writes.push_back({0, 0, Bytes(removal.header, 0, kEntrySize)});
  }
  return plan;
}

bool WantsWholeList(const RemovalEvent& removal, RemovalOutcome outcome) {
  return removal.only_entry && removal.list && (outcome == RemovalOutcome::Erased || outcome == RemovalOutcome::CutOff);
}

UndoRefusal ChoiceRefusal(const UndoChoice& choice, std::string_view dir) {
  if (choice.kind == UndoChoiceKind::Damaged) {
    return CannotUndo("the journal's record of it is damaged", UndoRefusalReason::Damaged);
  }
  return {"nothing to undo in " + std::string(dir), UndoRefusalReason::Nothing};
}

}  // namespace dbdel
