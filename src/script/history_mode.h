// `dbdel --history [--json] [DIR | --all]`: the journal's removals in DIR
// (the current directory, which the caller has entered; matched by its real
// path) or in every directory, newest first, on standard output, as
// journal/journal_history.h writes them; local times from the system's
// zone.
//
// It reads the journal in blocks from its end through the file seam,
// writing each removal as it is reached, and writes no file. A journal that
// is not there is an empty history; a damaged line is skipped, and once the
// listing is written a warning on stderr names it by its number from the
// start, at most 10 of them, then how many more. A journal that cannot be
// read to its start leaves what was listed so far, and the message. A
// journal another user could have written (journal/journal_trust.h) is
// shown after one warning naming the path and why; one that is not a
// regular file is refused (journal/journal_file.h). Exit
// statuses: 0 listed; 3 the journal could not be read (or there is no place
// for it, or DIR's real path cannot be learnt), or standard output failed.
#pragma once

#include "cli/command_line.h"
#include "journal/journal_place.h"
#include "pc/file_system.h"
#include "text/name_text.h"

namespace dbdel {

int RunHistory(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal);

}  // namespace dbdel
