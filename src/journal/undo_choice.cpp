// The removal to take back; see undo_choice.h.
#include "journal/undo_choice.h"

namespace dbdel {

// Pairs each removal of the directory with the later lines that carry its id, then picks from the
// end. Feed passes blocks to the line splitter, and Take turns each line into a new candidate, a
// changed outcome or a possible damaged removal. Finish takes what the splitter still holds, so it
// must come once, after the last Feed, and it empties the candidates.
UndoChooser::UndoChooser(std::string dir, std::optional<std::int32_t> record) : dir_(std::move(dir)), record_(record) {}

void UndoChooser::Feed(std::string_view block) {
  lines_.Feed(block);
  lines_.TakeLines([this](const JournalTextLine& line) { Take(line); });
}

// A part that is not legible rules nothing out: only a member that was read and differs makes the
// answer false.
bool UndoChooser::MayBeTheRemoval(const DamagedLineClue& clue) const {
  if (clue.blank) return false;
  if (clue.event && (*clue.event == "done" || *clue.event == "failed" || *clue.event == "undo")) return false;
  if (clue.dir && *clue.dir != dir_) return false;
  if (record_ && clue.record && *clue.record != *record_) return false;
  return true;
}

void UndoChooser::Take(const JournalTextLine& line) {
  std::optional<JournalEvent> event = line.overlong ? std::nullopt : reader_.Read(line.text);
  if (!event) {
    // An overlong line has no legible part: it may be anything.
    if (line.overlong || MayBeTheRemoval(reader_.Clue())) damaged_line_ = line.number;
    return;
  }
  const auto id_at = [this](std::size_t at) -> std::string_view { return candidates_[at].removal.id; };
  if (auto* removal = std::get_if<RemovalEvent>(&*event)) {
    if (removal->dir != dir_ || (record_ && removal->record != *record_)) return;
    candidates_.push_back({std::move(*removal), RemovalOutcome::CutOff, line.number});
    // Comes after push_back because the index holds positions, and id_at reads the id from
    // candidates_ at that position.
    by_id_.Put(candidates_.back().removal.id, candidates_.size() - 1, id_at);
    return;
  }
  const std::size_t at = by_id_.Find(EventId(*event), id_at);
  // The id belongs to a removal that was filtered out above, or to none read so far.
  if (at == IdIndex::kNone) return;
  Candidate& candidate = candidates_[at];
  candidate.outcome = OutcomeAfter(candidate.outcome, *event);
  // Undone stays undone: its list is never needed again.
  if (candidate.outcome == RemovalOutcome::Undone) candidate.removal.list.reset();
}

UndoChoice UndoChooser::Finish() {
  lines_.Finish();
  lines_.TakeLines([this](const JournalTextLine& line) { Take(line); });
  Candidate* newest = nullptr;
  for (auto it = candidates_.rbegin(); it != candidates_.rend() && newest == nullptr; ++it) {
    if (it->outcome != RemovalOutcome::Failed && it->outcome != RemovalOutcome::Undone) newest = &*it;
  }
  UndoChoice choice;
  if (damaged_line_ != 0 && (newest == nullptr || damaged_line_ > newest->line)) {
    choice.kind = UndoChoiceKind::Damaged;
    choice.line = damaged_line_;
  } else if (newest != nullptr) {
    choice.kind = UndoChoiceKind::Chosen;
    choice.removal = std::move(newest->removal);
    choice.outcome = newest->outcome;
    choice.line = newest->line;
  }
  candidates_.clear();
  by_id_.Clear();
  return choice;
}

}  // namespace dbdel
