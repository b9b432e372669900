// `dbdel --undo [DIR]` and `dbdel --undo-record N [DIR]`: the newest
// removal in DIR (of record N) that is left to take back, taken back, in
// the script mode's surroundings.
//
// The run, in the current directory (the caller has entered DIR):
// - DBList, matched in any letter case, is opened and locked as a removal
//   locks it, waiting up to --wait seconds while another program holds it;
//   the lock is held to the end of the run, so that no removal comes
//   between the journal's reading and the undo's writes.
// - The journal is read from its end back to the removal taken back
//   (journal/undo_choice.h chooses, from DIR's real path; the journal's own
//   dir is only compared); a damaged line passed is warned of by its
//   number from the journal's end. What is on
//   disk then decides (journal/undo_plan.h): a plan, or a refusal with
//   nothing written.
// - --dry-run says "would restore NAME (record N)" and, where the file
//   would be made again, "would create DBList", and writes nothing; without
//   --yes the question "Restore NAME (record N) to DIR/DBList? [y/N] " is
//   asked (standard input must be a terminal).
// - The plan is written (script/list_restore.h), the ending signals held
//   back meanwhile, and then the journal's undo line is appended and made
//   durable. --verbose says "restored NAME (record N)", and "created
//   DBList" where the file was made again.
// An undo cut short (a signal that cannot be held, a failure, a power cut)
// leaves a record a second --undo finishes: the record half restored is
// restored, and a record already back gets the header and the journal's
// line.
//
// Exit statuses: 0 restored (or, with --dry-run, would be); 1 nothing to
// undo, the erased list was not kept, or the question answered no; 2
// without --yes and without a terminal; 3 a file or the journal could not
// be read or written, or the journal's line of the removal is damaged; 4
// DBList locked, changed or replaced.
#pragma once

#include "cli/command_line.h"
#include "hosts/screenless/script_host.h"
#include "journal/journal_place.h"
#include "text/name_text.h"

namespace dbdel {

// Runs the undo the command line asks for, on the machine session's file
// system, with the journal at journal. charset: whether names are UTF-8 glyphs.
int RunUndo(const CommandLine& line, const NameCharset& charset, ScriptHost& host, const JournalPlace& journal);

}  // namespace dbdel
