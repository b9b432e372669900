// The script mode: `dbdel --list` and `dbdel --remove`, on the list core,
// without a screen.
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
// durable. Output is bounded by what is written, not by the file: a name
// that many entries share is told by its first ten records and a count.
//
// Exit statuses: 0 done; 1 nothing removed (no match, nothing in use, the
// question answered no); 2 a removal without --yes and without a terminal;
// 3 DBList could not be read or written, or standard output failed; 4
// DBList in use by another program or changed by one. The ending signals
// keep their default action, so they end the run with 128 + n; they are
// held back only from the chosen record's first write until it is durable.
#pragma once

#include "cli/command_line.h"
#include "dblist/list_core.h"
#include "pc/file_system.h"
#include "script/script_output.h"

namespace dbdel {

inline constexpr int kScriptDone = 0;
inline constexpr int kScriptNothingRemoved = 1;
inline constexpr int kScriptUsage = 2;
inline constexpr int kScriptFileFailure = 3;
inline constexpr int kScriptBusy = 4;

enum class ListFormat {
  Names,    // a name a line
  Records,  // the record number, a tab, the name
  Json,     // one array of {"record", "name", "bytes"}
};

// Writes every entry in use of the open list to out, in record order, as it
// is read; the JSON array is closed only when the whole list was read.
ListResult WriteListing(DbList& list, ListFormat format, bool utf8, ScriptOutput& out);

// Runs --list or --remove as the command line asks, in the current
// directory (the caller has entered DIR), on the given file system. utf8:
// names as UTF-8 glyphs.
int RunScriptMode(const CommandLine& line, bool utf8, FileSystem& files);

}  // namespace dbdel
