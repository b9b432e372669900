// `dbdel --remove NAME [DIR]` and `dbdel --remove-record N [DIR]`, with
// --dry-run, --yes, --no-journal, --verbose and --wait: one entry in use
// taken out of DBList, as the list core takes it out on the screen.
//
// The run, in the current directory (the caller has entered DIR): DBList is
// checked and opened, waiting up to --wait seconds while another program
// holds it; the entry the command line names is found (exactly one must
// match; a name that many entries share is told by its first ten records
// and a count); --dry-run says what would be done; without --yes the
// question is asked (standard input must be a terminal); then the
// removal is written.
//
// A removal is reported (exit 0, "removed") only once what it wrote is
// durable. It is recorded in the journal of removals first
// (journal/removal_journal.h), unless --no-journal asks for no record; when
// the journal cannot be written, nothing is removed (exit 3). A failure
// also writes REDAZAV.ERR, as the full-screen run does; --dry-run writes
// no file at all. The ending signals are held back only from the journal's
// line to the chosen record's durable write; one that came by the time the
// line was written stops the removal before its first write (the journal
// says it failed).
//
// Exit statuses: 0 removed (or, with --dry-run, would be); 1 nothing
// removed (no match, nothing in use, the question answered no); 2 without
// --yes and without a terminal; 3 DBList or the journal could not be read
// or written, or standard output failed; 4 DBList or the journal in use by
// another program, or DBList changed by one.
#pragma once

#include "cli/command_line.h"
#include "hosts/screenless/script_host.h"
#include "journal/journal_place.h"
#include "script/list_for_change.h"
#include "text/name_text.h"

namespace dbdel {

// Runs the removal the command line asks for, on the PC the caller
// started on files, with the journal at journal. writes: No for --dry-run.
// charset: whether names are UTF-8 glyphs.
int RunRemoval(const CommandLine& line, const NameCharset& charset, RunWrites writes, const JournalPlace& journal,
               ScriptHost& host, FileSystem& files);

}  // namespace dbdel
