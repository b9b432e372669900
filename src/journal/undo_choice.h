// Which removal `--undo` takes back: the newest in the directory (of record
// N with --undo-record N) that has not been undone and did not fail, read
// from the journal's bytes in blocks as the history is (journal_lines.h).
//
// A damaged line newer than that removal stops the undo when it may be a
// newer removal of the same directory (and record): the undo then refuses
// rather than take back an older one. Which damaged lines may be is judged
// from what they hold legibly (journal_event.h's DamagedLineClue), which
// is meant for lines cut short (a crash while one was appended); each
// member read whole is taken at its word. A damaged line may be such a
// removal unless
// - it is blank (no event is written as a blank line);
// - its event is "done", "failed" or "undo", which are no removals; an
//   event of another name may be one that was damaged;
// - its dir is another directory, or, with a record asked for, its record
//   is another record (an integer member of that name).
// So a line cut short before its dir blocks the undo in every directory
// until it is deleted (the message says the journal is damaged), while a
// cut line of another directory that got past its dir blocks none there.
//
// Memory: the directory's removals, and the lists of those not undone.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "journal/id_index.h"
#include "journal/journal_event.h"
#include "journal/journal_history.h"
#include "journal/journal_lines.h"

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
  std::int64_t line = 0;                            // Chosen: its line; Damaged: the damaged line's
};

class UndoChooser {
 public:
  // dir: the directory's real path; record: only removals of that record.
  UndoChooser(std::string dir, std::optional<std::int32_t> record);
  // The next block of the journal.
  void Feed(std::string_view block);
  // The choice, once the last block was fed.
  UndoChoice Finish();

 private:
  struct Candidate {
    RemovalEvent removal;
    RemovalOutcome outcome = RemovalOutcome::CutOff;
    std::int64_t line = 0;
  };
  void Take(const JournalTextLine& line);
  bool MayBeTheRemoval(const DamagedLineClue& clue) const;

  std::string dir_;
  std::optional<std::int32_t> record_;
  JournalLineSplitter lines_;
  JournalLineReader reader_;
  // The removals of the directory in the order read; those undone lose
  // their lists.
  std::deque<Candidate> candidates_;
  IdIndex by_id_;                  // positions in candidates_
  std::int64_t damaged_line_ = 0;  // the newest damaged line that may be one
};

}  // namespace dbdel
