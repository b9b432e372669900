// The history of removals; see journal_history.h.
#include "journal/journal_history.h"

#include <algorithm>

#include "journal/removal_summary.h"
#include "text/json_text.h"
#include "text/json_writer.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace dbdel {

std::string_view OutcomeText(RemovalOutcome outcome) {
  switch (outcome) {
    case RemovalOutcome::Done: return "done";
    case RemovalOutcome::Erased: return "erased";
    case RemovalOutcome::Failed: return "failed";
    case RemovalOutcome::CutOff: return "cut off";
    case RemovalOutcome::Undone: return "undone";
    case RemovalOutcome::UndoCutOff: return "undo cut off";
  }
  return "cut off";
}

RemovalOutcome OutcomeAfter(RemovalOutcome outcome, const JournalEvent& later) {
  if (outcome == RemovalOutcome::Undone) return outcome;
  if (const auto* done = std::get_if<DoneEvent>(&later)) {
    return done->erased ? RemovalOutcome::Erased : RemovalOutcome::Done;
  }
  if (std::holds_alternative<FailedEvent>(later)) return RemovalOutcome::Failed;
  if (std::holds_alternative<UndoEvent>(later)) return RemovalOutcome::Undone;
  if (std::holds_alternative<UndoBegunEvent>(later)) return RemovalOutcome::UndoCutOff;
  if (std::holds_alternative<UndoneEvent>(later)) return RemovalOutcome::Undone;
  if (const auto* failed = std::get_if<UndoFailedEvent>(&later)) {
    if (failed->outcome == "done") return RemovalOutcome::Done;
    if (failed->outcome == "erased") return RemovalOutcome::Erased;
    return RemovalOutcome::CutOff;
  }
  return outcome;
}

RemovalOutcome OutcomeBefore(RemovalOutcome outcome, RemovalOutcome earlier) {
  if (earlier == RemovalOutcome::Undone) return earlier;
  return outcome == RemovalOutcome::CutOff ? earlier : outcome;
}

void LaterOutcomes::Note(std::string_view id, RemovalOutcome outcome) {
  if (has_newest_ && newest_id_ == id) {
    newest_ = OutcomeBefore(newest_, outcome);
    return;
  }
  if (!others_.empty()) {
    if (const auto it = others_.find(std::string(id)); it != others_.end()) {
      it->second = OutcomeBefore(it->second, outcome);
      return;
    }
  }
  if (has_newest_) others_.emplace(newest_id_, newest_);
  newest_id_ = id;
  newest_ = outcome;
  has_newest_ = true;
}

RemovalOutcome LaterOutcomes::Take(std::string_view id) {
  if (has_newest_ && newest_id_ == id) {
    has_newest_ = false;
    return newest_;
  }
  if (others_.empty()) return RemovalOutcome::CutOff;
  const auto it = others_.find(std::string(id));
  if (it == others_.end()) return RemovalOutcome::CutOff;
  const RemovalOutcome outcome = it->second;
  others_.erase(it);
  return outcome;
}

void LaterOutcomes::Clear() {
  has_newest_ = false;
  others_.clear();
}

HistoryReader::HistoryReader(std::string dir, bool all, Show show)
    : dir_(std::move(dir)), dir_text_(JournalLineReader::DirText(dir_)), all_(all), show_(std::move(show)) {
  dir_plain_ = dir_text_.find('\\') == std::string::npos;
}

void HistoryReader::Feed(std::string_view block) {
  lines_.Feed(block);
  JournalTextLine line;
  while (lines_.Next(line)) Take(line);
}

void HistoryReader::Take(const JournalTextLine& line) {
  const auto glance = line.overlong ? std::nullopt : JournalLineReader::GlanceAtRemoval(line.text);
  if (!all_ && dir_plain_ && glance && glance->dir != dir_text_) {
    later_.Take(glance->id);
    return;
  }
  if (const auto removal = glance ? SummarizeRemoval(line.text, *glance) : std::nullopt) {
    TakeRemoval(*removal);
    return;
  }
  if (const auto done = line.overlong ? std::nullopt : JournalLineReader::GlanceAtDone(line.text)) {
    later_.Note(done->id, done->erased ? RemovalOutcome::Erased : RemovalOutcome::Done);
    return;
  }
  std::optional<JournalEvent> event = line.overlong ? std::nullopt : reader_.Read(line.text);
  if (!event) {
    damaged_.Add(line.number);
    return;
  }
  if (auto* removal = std::get_if<RemovalEvent>(&*event)) {
    TakeRemoval(SummaryOf(*removal));
    return;
  }
  later_.Note(*event);
}

void HistoryReader::TakeRemoval(const RemovalSummary& removal) {
  const RemovalOutcome outcome = later_.Take(removal.id);
  if (!all_ && removal.dir != dir_) return;
  entry_.id = removal.id;
  entry_.time = removal.time;
  entry_.user = removal.user;
  entry_.dir = removal.dir;
  entry_.record = removal.record;
  entry_.name = DatabaseEntry{removal.before}.DatabaseName();
  entry_.list_kept = removal.list_kept;
  entry_.outcome = outcome;
  show_(entry_);
}

DamagedLines HistoryReader::Finish() {
  lines_.Finish();
  JournalTextLine line;
  while (lines_.Next(line)) Take(line);
  later_.Clear();
  DamagedLines damaged = std::move(damaged_);
  for (std::int64_t& number : damaged.numbers) number = lines_.count() + 1 - number;
  return damaged;
}

void AppendHistoryLine(std::string& out, const HistoryEntry& entry, const HistoryFormat& format) {
  if (format.all) {
    AppendPrintableText(out, entry.dir);
    out.push_back('\t');
  }
  AppendCivilTime(out, format.local_time ? format.local_time(entry.time) : UtcCivilTime(entry.time), ' ');
  out.push_back('\t');
  AppendPrintableText(out, entry.user);
  out.push_back('\t');
  AppendDecimal(out, entry.record);
  out.push_back('\t');
  AppendNameText(out, entry.name, format.charset);
  out.push_back('\t');
  out += OutcomeText(entry.outcome);
  out.push_back('\n');
}

void AppendHistoryObject(std::string& out, const HistoryEntry& entry, const GlyphTable& glyphs) {
  JsonObjectWriter object(out);
  object.String<"id">(entry.id);
  std::string& time = object.Key<"time">();
  time.push_back('"');
  AppendUtcTime(time, entry.time);
  time.push_back('"');
  object.String<"user">(entry.user);
  object.String<"dir">(entry.dir);
  object.Integer<"record">(entry.record);
  object.String<"name">(NameText(entry.name, NameCharset(NameEncoding::Utf8Glyphs, glyphs)));
  object.Hex<"bytes">(std::span(reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()));
  object.String<"outcome">(OutcomeText(entry.outcome));
  object.Bool<"list_kept">(entry.list_kept);
  object.Close();
}

void HistoryText::Append(std::string& out, const HistoryEntry& entry) {
  if (!format_.json) {
    AppendHistoryLine(out, entry, format_);
    return;
  }
  out += any_ ? ",\n  " : "[\n  ";
  any_ = true;
  AppendHistoryObject(out, entry, format_.charset.glyphs());
}

void HistoryText::End(std::string& out) const {
  if (format_.json) out += any_ ? "\n]\n" : "[]\n";
}

std::vector<std::string> DamagedLineWarnings(const DamagedLines& damaged, bool from_end) {
  std::vector<std::string> warnings;
  for (const std::int64_t line : damaged.numbers) {
    warnings.push_back("the journal's line " + std::to_string(line) + (from_end ? " from its end" : "") +
                       " is damaged and was skipped");
  }
  if (const std::int64_t more = damaged.count - static_cast<std::int64_t>(damaged.numbers.size()); more > 0) {
    warnings.push_back("\u2026 and " + std::to_string(more) +
                       (more == 1 ? " more damaged line" : " more damaged lines"));
  }
  return warnings;
}

}  // namespace dbdel
