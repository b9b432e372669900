// The script mode: `dbdel --list` and `dbdel --remove`, on the list core,
// without a screen; `--history` (script/history_mode.h) and `--undo`
// (script/undo_mode.h) beside them.
//
// It never touches the terminal: no raw mode, no screen, no bell, and no key
// reading but the one confirmation question, read as a line from standard
// input when that is a terminal. Results go to standard output, failures to
// standard error as one line beginning "dbdel: ", never a box: a record-file
// failure as "DBList, record N: WHAT[: REASON] (CODE)". A removal's failure
// also writes REDAZAV.ERR, as the full-screen run does; --list and
// --dry-run only read, and write no file at all.
//
// A removal is reported (exit 0, "removed") only once what it wrote is
// durable. It is recorded in the journal of removals first
// (journal/removal_journal.h), unless --no-journal asks for no record; when
// the journal cannot be written, nothing is removed (exit 3). Output is bounded by what is written, not by the file: a
// name that many entries share is told by its first ten records and a count.
//
// Exit statuses: 0 done; 1 nothing removed (no match, nothing in use, the
// question answered no); 2 a removal without --yes and without a terminal;
// 3 DBList or the journal could not be read or written, or standard output failed; 4
// DBList in use by another program or changed by one. The ending signals
// keep their default action, so they end the run with 128 + n; they are
// held back only from the journal's line to the chosen record's durable
// write; one that came by the time the line was written stops the removal
// before its first write (the journal says it failed).
#pragma once

#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "dblist/list_core.h"
#include "journal/journal_place.h"
#include "pc/file_system.h"
#include "script/list_text.h"
#include "script/script_output.h"
#include "text/name_text.h"

namespace dbdel {

inline constexpr int kScriptDone = 0;
inline constexpr int kScriptNothingRemoved = 1;
inline constexpr int kScriptUsage = 2;
inline constexpr int kScriptFileFailure = 3;
inline constexpr int kScriptBusy = 4;

// How often a run that waits for a DBList in use tries again.
inline constexpr int kLockRetryMs = 100;

// The exit status for standard output that could not be written: a reader
// that stopped reading ends the run quietly (128 + SIGPIPE); anything else
// is told, kScriptFileFailure.
int OutputFailed(const ScriptOutput& out);
// Writes text to standard output: kScriptDone, or OutputFailed's status.
int WriteOut(std::string_view text);
// Writes what a run did to standard output (done: "removed ALPHA (record
// 2)"): kScriptDone; a failure other than a closed pipe is told as "DONE,
// but standard output failed: REASON", kScriptFileFailure.
int WriteDone(std::string_view text, const std::string& done);

// Runs --list, --remove or --history as the command line asks, in the current
// directory (the caller has entered DIR), on the given file system, with
// the journal of removals at journal. charset: whether names are UTF-8 glyphs.
int RunScriptMode(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal);

}  // namespace dbdel
