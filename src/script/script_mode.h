// The script mode: the runs of dbdel without a screen, each in its own
// file: --list (script/list_mode.h), --remove and --remove-record
// (script/remove_mode.h), --undo and --undo-record (script/undo_mode.h)
// and --history (script/history_mode.h). This file chooses among them and
// starts the PC for those that need it.
//
// No run touches the terminal: no raw mode, no screen, no bell, and no key
// reading but the one confirmation question, read as a line from standard
// input when that is a terminal. Results go to standard output, failures to
// standard error as one line beginning "dbdel: ", never a box: a record-file
// failure as "DBList, record N: WHAT[: REASON] (CODE)". Output is bounded
// by what is written, not by the file.
//
// Exit statuses (script/script_status.h): 0 done; 1 nothing done; 2 a
// change without --yes and without a terminal; 3 a file could not be read
// or written, or standard output failed; 4 DBList or the journal in use by
// another program, or changed by one. The ending signals keep their default
// action, so they end the run with 128 + n, but where a run holds them back
// (script/end_signals_held.h).
#pragma once

#include "cli/command_line.h"
#include "journal/journal_place.h"
#include "pc/file_system.h"
#include "script/script_status.h"
#include "text/name_text.h"

namespace dbdel {

// Runs --list, --remove, --undo or --history as the command line asks, in
// the current directory (the caller has entered DIR), on the given file
// system, with the journal of removals at journal. charset: whether names
// are UTF-8 glyphs.
int RunScriptMode(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal);

}  // namespace dbdel
