// The history of removals; see journal_history.h.
#include "journal/journal_history.h"

#include <algorithm>
#include <charconv>

#include "text/json_text.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace dbdel {

// Turns the journal's bytes into a list of removals with their outcomes, and renders that list as
// tab-separated lines or as JSON. Feed and Finish pass each split line to Take, which either adds
// a removal to entries_ or updates the outcome of an earlier one found through by_id_. Finish must
// follow the last Feed, since only then is a last line without a line end taken. HistoryOutput
// works on the finished History alone and needs nothing from the reader.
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

// An undo is final, so a done or failed line after it changes nothing. Otherwise the latest line
// wins: failed followed by a done with erased true gives Erased.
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
  // An overlong line comes without its text, so it counts as damaged without being parsed.
  std::optional<JournalEvent> event = line.overlong ? std::nullopt : reader_.Read(line.text);
  if (!event) {
    damaged_.push_back(line.number);
    return;
  }
  const auto id_at = [this](std::size_t at) -> std::string_view { return entries_[at].id; };
  if (auto* removal = std::get_if<RemovalEvent>(&*event)) {
    // A removal of another directory gets no entry, so the done, failed and undo lines that follow
    // it find nothing to update and are dropped too.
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
    by_id_.Put(entry.id, entries_.size() - 1, id_at);
    return;
  }
  // An outcome whose id has no entry so far is passed over silently; it is not counted as damaged.
  if (const std::size_t at = by_id_.Find(EventId(*event), id_at); at != IdIndex::kNone) {
    entries_[at].outcome = OutcomeAfter(entries_[at].outcome, *event);
  }
}

History HistoryReader::Finish() {
  lines_.Finish();
  lines_.TakeLines([this](const JournalTextLine& line) { Take(line); });
  by_id_.Clear();
  // The reverse iterators turn file order into newest first, going by position in the journal and
  // not by the times. The strings are moved out, so entries_ holds only emptied shells until it is
  // cleared below.
  History history{{std::make_move_iterator(entries_.rbegin()), std::make_move_iterator(entries_.rend())},
                  std::move(damaged_)};
  entries_.clear();
  damaged_.clear();
  return history;
}

namespace {

void AppendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room and its error code needs no check.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void AppendHistoryLine(std::string& out, const HistoryEntry& entry, const HistoryFormat& format) {
  if (format.all) {
    AppendPrintableText(out, entry.dir);
    out.push_back('\t');
  }
  AppendCivilTime(out, format.local_time ? format.local_time(entry.time) : UtcCivilTime(entry.time), ' ');
  out.push_back('\t');
  AppendPrintableText(out, entry.user);
  out.push_back('\t');
  AppendNumber(out, entry.record);
  out.push_back('\t');
  AppendNameText(out, entry.name, format.charset);
  out.push_back('\t');
  out += OutcomeText(entry.outcome);
  out.push_back('\n');
}

void AppendHistoryObject(std::string& out, const HistoryEntry& entry) {
  out += "{\"id\": ";
  AppendJsonString(out, entry.id);
  out += ", \"time\": \"";
  AppendUtcTime(out, entry.time);
  out += "\", \"user\": ";
  AppendJsonString(out, entry.user);
  out += ", \"dir\": ";
  AppendJsonString(out, entry.dir);
  out += ", \"record\": ";
  AppendNumber(out, entry.record);
  out += ", \"name\": ";
  AppendJsonString(out, NameText(entry.name, true));
  out += ", \"bytes\": \"";
  const std::size_t at = out.size();
  // Each byte becomes two hex digits, so a 10-byte name adds 20 characters for WriteHex to fill in
  // place. The pointer is taken after the resize, which may move the buffer.
  out.resize(at + entry.name.size() * 2);
  WriteHex(out.data() + at, reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size());
  out += "\", \"outcome\": \"";
  out += OutcomeText(entry.outcome);
  out += "\", \"list_kept\": ";
  out += entry.list_kept ? "true}" : "false}";
}

std::string HistoryOutput(const History& history, const HistoryFormat& format) {
  std::string out;
  // Room for a line or an object of plain names and paths, grown as needed.
  out.reserve(history.entries.size() * (format.json ? 224 : 64));
  if (!format.json) {
    for (const HistoryEntry& entry : history.entries) AppendHistoryLine(out, entry, format);
    return out;
  }
  if (history.entries.empty()) return "[]\n";
  for (const HistoryEntry& entry : history.entries) {
    // out is empty only before the first object, which therefore gets the opening bracket; each
    // later one gets a comma.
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
