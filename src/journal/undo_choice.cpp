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
  if (clue.event && (*clue.event == "done" || *clue.event == "failed" || *clue.event == "undo" ||
                     *clue.event == "undone" || *clue.event == "undo_failed")) {
    return false;
  }
  if (clue.dir && *clue.dir != dir_) return false;
  if (record_ && clue.record && *clue.record != *record_) return false;
  return true;
}

bool UndoChooser::Take(const JournalTextLine& line) {
  if (!line.overlong && dir_plain_) {
    if (const auto glance = JournalLineReader::GlanceAtRemoval(line.text); glance && glance->dir != dir_text_) {
      // Another directory's removal: all its lines are behind.
      later_.Take(glance->id);
      if (!undos_.empty()) undos_.erase(std::string(glance->id));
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
  NoteUndo(*event);
  // An undo begun or failed says nothing of the removal's own outcome.
  if (!std::holds_alternative<UndoBegunEvent>(*event) && !std::holds_alternative<UndoFailedEvent>(*event)) {
    later_.Note(*event);
  }
  return true;
}

void UndoChooser::NoteUndo(const JournalEvent& event) {
  const bool begun = std::holds_alternative<UndoBegunEvent>(event);
  const auto* undone = std::get_if<UndoneEvent>(&event);
  if (!begun && !undone && !std::holds_alternative<UndoFailedEvent>(event) &&
      !std::holds_alternative<UndoEvent>(event)) {
    return;
  }
  // Read from the end, the first undo line of an id is its newest.
  const auto [it, first] = undos_.try_emplace(EventId(event));
  if (!first) return;
  if (begun) {
    it->second.begun = true;
    it->second.temporary = std::get<UndoBegunEvent>(event).temporary;
  }
  if (undone != nullptr) it->second.made = FileIdentity{undone->dev, undone->ino};
}

bool UndoChooser::TakeRemoval(RemovalEvent& removal, std::int64_t line) {
  const RemovalOutcome outcome = later_.Take(removal.id);
  UndoState undo;
  if (!undos_.empty()) {
    if (const auto it = undos_.find(removal.id); it != undos_.end()) {
      undo = std::move(it->second);
      undos_.erase(it);
    }
  }
  if (removal.dir != dir_ || (record_ && removal.record != *record_)) {
    if (undo.made && removal.dir == dir_) remade_[{removal.dev, removal.ino}] = {undo.made->device, undo.made->inode};
    return true;
  }
  if (undo.made && (undo.made->device != removal.dev || undo.made->inode != removal.ino)) {
    remade_[{removal.dev, removal.ino}] = {undo.made->device, undo.made->inode};
  }
  if (outcome == RemovalOutcome::Failed || outcome == RemovalOutcome::Undone) return true;
  // The chain: the file the list's undos made again, the newest of them.
  for (std::size_t hops = 0; hops <= remade_.size(); ++hops) {
    const auto next = remade_.find({removal.dev, removal.ino});
    if (next == remade_.end() || next->second == next->first) break;
    removal.dev = next->second.first;
    removal.ino = next->second.second;
  }
  choice_.undo_cut_off = undo.begun;
  choice_.temporary = std::move(undo.temporary);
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
  undos_.clear();
  remade_.clear();
  return std::move(choice_);
}

}  // namespace dbdel
