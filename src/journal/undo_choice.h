// Which removal `--undo` takes back: the newest in the directory (of record
// N with --undo-record N) that has not been undone and did not fail, read
// from the journal's end back (journal_lines.h), stopping at it. Every line
// about a removal (done, failed, undo) comes after the removal's own line,
// so from the end they are all known by the time it is reached.
//
// A damaged line newer than that removal stops the undo when it may be a
// newer removal of the same directory (and record): the undo then refuses
// rather than take back an older one. Which damaged lines may be is judged
// from what they hold legibly (journal_event.h's DamagedLineClue); each
// member read whole is taken at its word. A damaged line may be such a
// removal unless
// - it is blank (no event is written as a blank line);
// - it is cut off: the start of an object that ends before it closes, as an
//   append cut short leaves it. The journal's line is synced before the
//   first write to DBList, so no write followed a line cut off in its
//   append;
// - its event is "done", "failed", or one of an undo's ("undo", "undone",
//   "undo_failed"), which are no removals; an event of another name may be
//   one that was damaged;
// - its dir is another directory, or, with a record asked for, its record
//   is another record (an integer member of that name).
// The damaged lines passed are counted for the warnings, numbered from the
// journal's end (the reading stops before its start, so the count from the
// start is never known).
//
// A removal's line of another directory, as the writer writes it, is
// passed over by its dir alone, before it is read whole.
//
// An undo's lines: the newest of a removal's decides. Undone (or an undo
// line without temporary) takes it out; undo_failed leaves it as its done
// or failed lines say; an undo line with temporary and nothing after it is
// an undo cut off, which the next undo finishes (removing the temporary name
// it recorded). An undo that made an erased list again gave it a new device
// and inode (its undone line has them): the older removals of that list,
// those of the erased file's device and inode, read after it from the end,
// are matched through the new ones, so that they can still be taken back and
// a file that later gets the old numbers is not taken for the list.
//
// Memory: one line, the ids of the lines read whose removal is not yet
// reached (a few: a removal's outcome follows it closely), and the chosen
// removal's list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "journal/journal_event.h"
#include "journal/journal_history.h"
#include "journal/journal_lines.h"
#include "pc/file_system.h"

namespace dbdel {

enum class UndoChoiceKind {
  Chosen,   // removal is the one to take back
  Nothing,  // no removal in the directory is left to take back
  Damaged,  // the newest may be a damaged line
};

struct UndoChoice {
  UndoChoiceKind kind = UndoChoiceKind::Nothing;
  RemovalEvent removal;                             // Chosen: the removal, its list included
  RemovalOutcome outcome = RemovalOutcome::CutOff;  // Chosen: Done, Erased or CutOff
  std::int64_t line = 0;                            // Chosen: its line; Damaged: the damaged line's; from the end
  DamagedLines skipped;                             // the damaged lines passed, numbered from the end
  bool undo_cut_off = false;                        // Chosen: an undo of it began and did not end
  std::string temporary;                            // that undo's temporary name, where it made one
};

class UndoChooser {
 public:
  // dir: the directory's real path; record: only removals of that record.
  UndoChooser(std::string dir, std::optional<std::int32_t> record);
  // The block before the one fed before (the first: the journal's end);
  // false once the choice is made and no more is needed.
  bool Feed(std::string_view block);
  // The choice, once the reading stopped: at the journal's start, or where
  // Feed said it needs no more.
  UndoChoice Finish();

 private:
  bool TakeLines();
  bool Take(const JournalTextLine& line);
  bool TakeRemoval(RemovalEvent& removal, std::int64_t line);
  bool MayBeTheRemoval(const DamagedLineClue& clue) const;

  std::string dir_;
  std::string dir_text_;   // dir_ as a removal's line has it
  bool dir_plain_ = true;  // dir_text_ holds no escape, so a glance tells
  std::optional<std::int32_t> record_;
  JournalLinesFromEnd lines_;
  JournalLineReader reader_;
  // The outcome so far of each id whose lines were read and whose removal
  // was not yet reached.
  LaterOutcomes later_;
  // The newest undo line read of each id whose removal was not yet reached.
  struct UndoState {
    bool begun = false;  // an undo line with temporary, nothing after it
    std::string temporary;
    std::optional<FileIdentity> made;  // undone: DBList's identity after it
  };
  std::unordered_map<std::string, UndoState> undos_;
  // The identities lists made again were given, by the erased file's.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::uint64_t, std::uint64_t>> remade_;
  void NoteUndo(const JournalEvent& event);
  UndoChoice choice_;
  bool decided_ = false;
};

}  // namespace dbdel
