// `dbdel --undo [DIR]` and `dbdel --undo-record N [DIR]`: the newest
// removal in DIR (of record N) that is left to take back, taken back, in
// the script mode's surroundings.
//
// The run, in the current directory (the caller has entered DIR):
// - DBList, matched in any letter case, is opened and locked as a removal
//   locks it, waiting up to --wait seconds while another program holds it.
// - Then the journal is opened and locked (journal/journal_file.h's
//   HeldJournal), with the same wait; both locks are held to the end of the
//   run, so that no removal and no other undo of DIR comes between the
//   journal's reading and the undo's writes (an erased list has no DBList
//   to lock: the journal's lock stands for it). The journal must be a
//   regular file that only its user controls (journal/journal_trust.h) and
//   not DBList itself; otherwise the undo refuses, naming the path and why.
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
// - With the ending signals held back to the end: the undo's line is
//   appended and made durable before the first write (with the temporary
//   name of a list made again); a temporary name a killed undo of this
//   removal recorded is removed; DBList's name is checked to stand for the
//   open file still; the plan is written (script/list_restore.h); the name
//   is checked again; then the undone line, with DBList's device and inode,
//   is appended. --verbose says "restored NAME (record N)", and "created
//   DBList" where the file was made again, or "NAME (record N) was restored
//   already" where nothing needed writing.
// - DBList replaced by another program meanwhile: nothing more is written,
//   "DBList was replaced by another program during the undo", exit 4, and
//   an undo_failed line tells the journal. So does any stop before the
//   first write once the undo's line is there.
// An undo cut short (a signal that cannot be held, a failure, a power cut)
// leaves its undo line without an outcome ("undo cut off" in the history)
// and a record a second --undo finishes: the record half restored is
// restored, and a record already back gets the header and the journal's
// line.
//
// Exit statuses: 0 restored (or, with --dry-run, would be); 1 nothing to
// undo, the erased list was not kept, or the question answered no; 2
// without --yes and without a terminal; 3 a file or the journal could not
// be read or written, the journal is not one to trust, or the journal's
// line of the removal is damaged; 4 DBList or the journal locked, DBList
// changed or replaced.
#pragma once

#include "cli/command_line.h"
#include "hosts/screenless/script_host.h"
#include "journal/journal_place.h"
#include "pc/file_system.h"
#include "text/name_text.h"

namespace dbdel {

// Runs the undo the command line asks for, on the file system the caller
// started the PC on, with the journal at journal. charset: whether names are UTF-8 glyphs.
int RunUndo(const CommandLine& line, const NameCharset& charset, ScriptHost& host, FileSystem& files,
            const JournalPlace& journal);

}  // namespace dbdel
