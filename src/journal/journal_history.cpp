// The history of removals; see journal_history.h.
#include "journal/journal_history.h"

#include <cstdio>

#include "text/json_text.h"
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
  return outcome;
}

HistoryReader::HistoryReader(std::string dir, bool all) : dir_(std::move(dir)), all_(all) {}

void HistoryReader::Feed(std::string_view block) {
  lines_.Feed(block);
  lines_.TakeLines([this](const JournalTextLine& line) { Take(line); });
}

void HistoryReader::Take(const JournalTextLine& line) {
  std::optional<JournalEvent> event = line.overlong ? std::nullopt : reader_.Read(line.text);
  if (!event) {
    damaged_.push_back(line.number);
    return;
  }
  if (auto* removal = std::get_if<RemovalEvent>(&*event)) {
    if (!all_ && removal->dir != dir_) return;
    HistoryEntry& entry = entries_.emplace_back();
    entry.id = std::move(removal->id);
    entry.time = removal->time;
    entry.user = std::move(removal->user);
    entry.dir = std::move(removal->dir);
    entry.record = removal->record;
    entry.name = RemovedName(removal->before);
    entry.list_kept = removal->list.has_value();
    // A later removal of the same id takes the outcomes that follow it.
    by_id_.insert_or_assign(std::string_view(entry.id), entries_.size() - 1);
    return;
  }
  const std::string& id = EventId(*event);
  if (const auto found = by_id_.find(id); found != by_id_.end()) {
    HistoryEntry& entry = entries_[found->second];
    entry.outcome = OutcomeAfter(entry.outcome, *event);
  }
}

History HistoryReader::Finish() {
  lines_.Finish();
  lines_.TakeLines([this](const JournalTextLine& line) { Take(line); });
  History history;
  history.entries.reserve(entries_.size());
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) history.entries.push_back(std::move(*it));
  history.damaged_lines = std::move(damaged_);
  entries_.clear();
  by_id_.clear();
  return history;
}

namespace {

void AppendCivil(std::string& out, const CivilTime& t) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
  out.append(text, static_cast<std::size_t>(n));
}

}  // namespace

void AppendHistoryLine(std::string& out, const HistoryEntry& entry, const HistoryFormat& format) {
  if (format.all) {
    out += PrintableText(entry.dir);
    out.push_back('\t');
  }
  AppendCivil(out, format.local_time ? format.local_time(entry.time) : UtcCivilTime(entry.time));
  out.push_back('\t');
  out += PrintableText(entry.user);
  out.push_back('\t');
  out += std::to_string(entry.record);
  out.push_back('\t');
  AppendNameText(out, entry.name, format.utf8);
  out.push_back('\t');
  out += OutcomeText(entry.outcome);
  out.push_back('\n');
}

void AppendHistoryObject(std::string& out, const HistoryEntry& entry) {
  out += "{\"id\": ";
  AppendJsonString(out, entry.id);
  out += ", \"time\": \"";
  out += UtcTimeText(entry.time);
  out += "\", \"user\": ";
  AppendJsonString(out, entry.user);
  out += ", \"dir\": ";
  AppendJsonString(out, entry.dir);
  out += ", \"record\": ";
  out += std::to_string(entry.record);
  out += ", \"name\": ";
  AppendJsonString(out, NameText(entry.name, true));
  out += ", \"bytes\": \"";
  out += HexBytes(entry.name);
  out += "\", \"outcome\": \"";
  out += OutcomeText(entry.outcome);
  out += "\", \"list_kept\": ";
  out += entry.list_kept ? "true}" : "false}";
}

std::string HistoryOutput(const History& history, const HistoryFormat& format) {
  std::string out;
  if (!format.json) {
    for (const HistoryEntry& entry : history.entries) AppendHistoryLine(out, entry, format);
    return out;
  }
  if (history.entries.empty()) return "[]\n";
  for (const HistoryEntry& entry : history.entries) {
    out += out.empty() ? "[\n  " : ",\n  ";
    AppendHistoryObject(out, entry);
  }
  out += "\n]\n";
  return out;
}

std::string DamagedLineWarning(std::int64_t line) {
  return "the journal's line " + std::to_string(line) + " is damaged and was skipped";
}

}  // namespace dbdel
