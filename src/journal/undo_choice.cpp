// The removal to take back; see undo_choice.h.
#include "journal/undo_choice.h"

namespace dbdel {

UndoChooser::UndoChooser(std::string dir, std::optional<std::int32_t> record)
    : dir_(std::move(dir)), dir_text_(JournalLineReader::DirText(dir_)), record_(record) {
  dir_plain_ = dir_text_.find('\\') == std::string::npos;
}

bool UndoChooser::Feed(std::string_view block) {
  lines_.Feed(block);
  return TakeLines();
}

bool UndoChooser::TakeLines() {
  JournalTextLine line;
  while (!decided_ && lines_.Next(line)) decided_ = !Take(line);
  return !decided_;
}

bool UndoChooser::MayBeTheRemoval(const DamagedLineClue& clue) const {
  if (clue.blank || clue.cut_off) return false;
  if (clue.event && (*clue.event == "done" || *clue.event == "failed" || *clue.event == "undo")) return false;
  if (clue.dir && *clue.dir != dir_) return false;
  if (record_ && clue.record && *clue.record != *record_) return false;
  return true;
}

bool UndoChooser::Take(const JournalTextLine& line) {
  if (!line.overlong && dir_plain_) {
    if (const auto glance = JournalLineReader::GlanceAtRemoval(line.text); glance && glance->dir != dir_text_) {
      // Another directory's removal: all its lines are behind.
      later_.Take(glance->id);
      return true;
    }
  }
  if (const auto done = line.overlong ? std::nullopt : JournalLineReader::GlanceAtDone(line.text)) {
    later_.Note(done->id, done->erased ? RemovalOutcome::Erased : RemovalOutcome::Done);
    return true;
  }
  std::optional<JournalEvent> event = line.overlong ? std::nullopt : reader_.Read(line.text);
  if (!event) {
    // An overlong line has no legible part: it may be anything.
    if (line.overlong || MayBeTheRemoval(reader_.Clue())) {
      choice_.kind = UndoChoiceKind::Damaged;
      choice_.line = line.number;
      return false;
    }
    choice_.skipped.Add(line.number);
    return true;
  }
  if (auto* removal = std::get_if<RemovalEvent>(&*event)) return TakeRemoval(*removal, line.number);
  later_.Note(*event);
  return true;
}

bool UndoChooser::TakeRemoval(RemovalEvent& removal, std::int64_t line) {
  const RemovalOutcome outcome = later_.Take(removal.id);
  if (removal.dir != dir_ || (record_ && removal.record != *record_)) return true;
  if (outcome == RemovalOutcome::Failed || outcome == RemovalOutcome::Undone) return true;
  choice_.kind = UndoChoiceKind::Chosen;
  choice_.removal = std::move(removal);
  choice_.outcome = outcome;
  choice_.line = line;
  return false;
}

UndoChoice UndoChooser::Finish() {
  if (!decided_) {
    lines_.Finish();
    TakeLines();
  }
  later_.Clear();
  return std::move(choice_);
}

}  // namespace dbdel
