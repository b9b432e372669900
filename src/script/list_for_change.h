// What the script mode's runs share before they read or change DBList:
// the file system's look at it, the messages of a list that cannot be
// opened, the guard of a change asked for without --yes and without a
// terminal, and the waits for DBList's lock and the journal's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "journal/journal_file.h"
#include "pc/file_system.h"
#include "records/record_file.h"
#include "script/script_status.h"

namespace dbdel {

// Whether a run may write files: a removal or an undo may; --list and
// --dry-run only read, and write no file at all, REDAZAV.ERR neither.
enum class RunWrites { Yes, No };

// What the file system says of DBList before it is opened.
enum class ListPresence { Missing, ReadOnly, Present, Unusable, NameNotRead };

struct ListCheck {
  ListPresence presence = ListPresence::Missing;
  int error = 0;  // Unusable, NameNotRead: why
};

// DBList at path (its name as the DOS layer matched it), following a
// symbolic link. For a change, also whether the program may write it: DOS's
// read-only rule, then an open for writing, whose descriptor is kept in
// *kept_fd where one is given (the caller closes it) and closed otherwise.
// A run that only reads only looks.
ListCheck CheckListAt(FileSystem& files, const std::string& path, RunWrites writes, int* kept_fd = nullptr);

// The same for DBList in the current directory, its name matched without
// regard to case.
ListCheck CheckListFile(FileSystem& files, RunWrites writes);

// A record-file failure: one line on stderr, and, in a run that may write,
// the report file the full-screen run writes. kScriptFileFailure.
int ReportListFailure(const RecordFileFailure& failure, RunWrites writes);

// "cannot open DBList: REASON" on stderr; kScriptFileFailure.
int CannotOpenList(int error);

// "DBList is in use by another program" on stderr; kScriptBusy.
int ListInUse();

// A change (doing: "removing", "undoing") needs --yes or --dry-run, or a
// terminal on standard input for its question: kScriptUsage, told, when
// it has none of them.
std::optional<int> RefuseWithoutAnswer(const CommandLine& line, std::string_view doing);

// The journal's lock waited for as DBList's is, from now.
JournalWait JournalLockWait(ScriptHost& host, int wait_seconds);

}  // namespace dbdel
