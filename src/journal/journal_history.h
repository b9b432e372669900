// The history of removals: the journal read from its end back, each
// removal shown as soon as it is reached with its outcome, for `--history`,
// and its output.
//
// HistoryReader takes the journal's bytes in blocks from the end
// (journal_lines.h) and hands over the removals it shows (those of one
// directory, or of all), newest first. Every line about a removal comes
// after the removal's own line, so from the end they are all read by the
// time it is reached: its outcome is that of the last done or failed line
// of its id, undone once an undo line names it, and cut off while no line
// follows it. Memory holds one line and the ids read whose removal is not
// yet reached, never the removals shown. A removal's line of another
// directory, as the writer writes it, is passed over by its dir before it
// is read whole. Damaged lines (journal_event.h) are skipped and counted
// for the warnings.
//
// The output. A line: the local time (YYYY-MM-DD HH:MM:SS), the user, the
// record, the name as --list writes it, the outcome; with all, the
// directory first; tab-separated. The user and the directory are texts
// from the file, written in their printable form (text/printable_text.h),
// so they hold no tab and no control character. JSON: one array of
// {"id", "time", "user", "dir", "record", "name", "bytes", "outcome",
// "list_kept"}, time as the file has it (UTC), name as --list --json writes
// it, bytes the name's bytes in hex; valid JSON whatever the journal held,
// written an element at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/journal_event.h"
#include "journal/journal_lines.h"
#include "journal/removal_summary.h"
#include "text/name_text.h"

namespace dbdel {

enum class RemovalOutcome { Done, Erased, Failed, CutOff, Undone, UndoCutOff };

// "done", "erased", "failed", "cut off", "undone" or "undo cut off".
std::string_view OutcomeText(RemovalOutcome outcome);
// A removal's outcome once a later line of its id (done, failed or one of
// an undo's) is read: an undo begun and not ended is cut off, one that
// failed leaves the outcome it names; an undone removal stays undone.
RemovalOutcome OutcomeAfter(RemovalOutcome outcome, const JournalEvent& later);
// The same read from the end: outcome is what the lines after this one
// made it (CutOff for none), and earlier what this line says alone (Done,
// Erased, Failed or Undone), so a done or failed line counts only where no
// later one did, and an undo line always.
RemovalOutcome OutcomeBefore(RemovalOutcome outcome, RemovalOutcome earlier);

// The outcomes of the lines read from the end whose removal is not yet
// reached, by id. A removal's lines mostly follow it at once, so the newest
// id is held apart, in room kept from one to the next: reading such a
// journal makes no allocation a line.
class LaterOutcomes {
 public:
  // A done, failed or undo line of id, which says outcome (Done, Erased,
  // Failed or Undone), read before (after, in the file) the lines read next.
  void Note(std::string_view id, RemovalOutcome outcome);
  void Note(const JournalEvent& event) { Note(EventId(event), OutcomeAfter(RemovalOutcome::CutOff, event)); }
  // The outcome of the removal of id from the lines noted, which are then
  // forgotten; CutOff where there are none.
  RemovalOutcome Take(std::string_view id);
  void Clear();

 private:
  std::string newest_id_;
  RemovalOutcome newest_ = RemovalOutcome::CutOff;
  bool has_newest_ = false;
  std::unordered_map<std::string, RemovalOutcome> others_;
};

// The damaged lines a reading passed, for its warnings: the first
// kMostShown found, and how many in all.
struct DamagedLines {
  static constexpr std::size_t kMostShown = 10;
  std::vector<std::int64_t> numbers;
  std::int64_t count = 0;
  void Add(std::int64_t number) {
    if (numbers.size() < kMostShown) numbers.push_back(number);
    ++count;
  }
};

struct HistoryEntry {
  std::string id;
  std::int64_t time = 0;  // UTC, seconds since 1970-01-01
  std::string user;
  std::string dir;
  std::int32_t record = 0;
  std::string name;  // the name's bytes
  bool list_kept = false;
  RemovalOutcome outcome = RemovalOutcome::CutOff;
};

class HistoryReader {
 public:
  using Show = std::function<void(const HistoryEntry&)>;
  // The removals in dir (the directory's real path), or in every
  // directory, each handed to show as it is reached.
  HistoryReader(std::string dir, bool all, Show show);
  // The block before the one fed before (the first: the journal's end).
  void Feed(std::string_view block);
  // The damaged lines, numbered from the start, once the journal's start
  // was fed.
  DamagedLines Finish();

 private:
  void Take(const JournalTextLine& line);
  void TakeRemoval(const RemovalSummary& removal);

  std::string dir_;
  std::string dir_text_;   // dir_ as a removal's line has it
  bool dir_plain_ = true;  // dir_text_ holds no escape, so a glance tells
  bool all_;
  Show show_;
  JournalLinesFromEnd lines_;
  JournalLineReader reader_;
  LaterOutcomes later_;
  HistoryEntry entry_;  // the one shown, its room kept from one to the next
  DamagedLines damaged_;
};

// The local calendar time of seconds since 1970-01-01 (UTC).
using LocalTimeFunction = std::function<CivilTime(std::int64_t unix_seconds)>;

struct HistoryFormat {
  bool json = false;
  bool all = false;                               // each line starts with the directory
  NameCharset charset{NameEncoding::Utf8Glyphs};  // names as --list writes them in a UTF-8 locale
  LocalTimeFunction local_time;                   // UTC where none is given
};

// Appends one line of the history, its line end included.
void AppendHistoryLine(std::string& out, const HistoryEntry& entry, const HistoryFormat& format);
// Appends one object of the JSON array, without separators; the name in glyphs.
void AppendHistoryObject(std::string& out, const HistoryEntry& entry, const GlyphTable& glyphs = Cp437Glyphs());

// The whole output, an entry at a time: a line an entry, or the JSON array
// ("[]" when empty).
class HistoryText {
 public:
  explicit HistoryText(HistoryFormat format) : format_(std::move(format)) {}
  // Appends the entry's line, or its object with what comes before it.
  void Append(std::string& out, const HistoryEntry& entry);
  // Appends what ends the output.
  void End(std::string& out) const;

 private:
  HistoryFormat format_;
  bool any_ = false;
};

// The warnings for the damaged lines, each without the program's name: a
// line each for those kept, then how many more; from_end where the numbers
// count from the journal's end.
std::vector<std::string> DamagedLineWarnings(const DamagedLines& damaged, bool from_end);

}  // namespace dbdel
