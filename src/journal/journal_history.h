// The history of removals: the journal read as a whole, each removal with
// its outcome, for `--history`, and its output.
//
// HistoryReader takes the journal's bytes in blocks (journal_lines.h) and
// keeps only the removals it will show (those of one directory, or of all)
// with their outcomes, joined by id, so its memory grows with the lines
// shown, not with the file. A removal's outcome is that of the last done or
// failed line of its id, undone once an undo line names it, and cut off
// while no line follows it. Damaged lines (journal_event.h) are skipped and
// their numbers kept for the warnings.
//
// The output. A line: the local time (YYYY-MM-DD HH:MM:SS), the user, the
// record, the name as --list writes it, the outcome; with all, the
// directory first; tab-separated. The user and the directory are texts
// from the file, written in their printable form (text/printable_text.h),
// so they hold no tab and no control character. JSON: one array of
// {"id", "time", "user", "dir", "record", "name", "bytes", "outcome",
// "list_kept"}, time as the file has it (UTC), name as --list --json writes
// it, bytes the name's bytes in hex; valid JSON whatever the journal held.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/id_index.h"
#include "journal/journal_event.h"
#include "journal/journal_lines.h"
#include "text/name_text.h"

namespace dbdel {

enum class RemovalOutcome { Done, Erased, Failed, CutOff, Undone };

// "done", "erased", "failed", "cut off" or "undone".
std::string_view OutcomeText(RemovalOutcome outcome);
// A removal's outcome once a later line of its id (done, failed or undo)
// is read; an undone removal stays undone.
RemovalOutcome OutcomeAfter(RemovalOutcome outcome, const JournalEvent& later);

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

struct History {
  std::vector<HistoryEntry> entries;        // newest first
  std::vector<std::int64_t> damaged_lines;  // their numbers, from 1, in order
};

class HistoryReader {
 public:
  // The removals in dir (the directory's real path), or in every directory.
  HistoryReader(std::string dir, bool all);
  // The next block of the journal.
  void Feed(std::string_view block);
  // The history, once the last block was fed.
  History Finish();

 private:
  void Take(const JournalTextLine& line);

  std::string dir_;
  bool all_;
  JournalLineSplitter lines_;
  JournalLineReader reader_;
  std::deque<HistoryEntry> entries_;  // oldest first
  IdIndex by_id_;                     // positions in entries_
  std::vector<std::int64_t> damaged_;
};

// The local calendar time of seconds since 1970-01-01 (UTC).
using LocalTimeFunction = std::function<CivilTime(std::int64_t unix_seconds)>;

struct HistoryFormat {
  bool json = false;
  bool all = false;              // each line starts with the directory
  NameCharset charset = true;    // names as --list writes them in a UTF-8 locale
  LocalTimeFunction local_time;  // UTC where none is given
};

// Appends one line of the history, its line end included.
void AppendHistoryLine(std::string& out, const HistoryEntry& entry, const HistoryFormat& format);
// Appends one object of the JSON array, without separators.
void AppendHistoryObject(std::string& out, const HistoryEntry& entry);
// The whole output: a line an entry, or the JSON array ("[]" when empty).
std::string HistoryOutput(const History& history, const HistoryFormat& format);
// The warning for a damaged line, without the program's name.
std::string DamagedLineWarning(std::int64_t line);

}  // namespace dbdel
