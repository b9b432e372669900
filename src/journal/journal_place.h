// Where the journal of removals is, from the environment's values and the
// directory dbdel was started in (before it enters DIR); no file is looked at.
//
// The first that applies:
// - DBDEL_JOURNAL, when it is set and not empty; a relative value is taken
//   from the starting directory;
// - XDG_STATE_HOME/dbdel/journal, when XDG_STATE_HOME is an absolute path;
// - HOME/.local/state/dbdel/journal, when HOME is an absolute path.
// Otherwise the journal cannot be written, and no other place is guessed. A
// relative HOME is refused like an unset one: taken after the program has
// entered DIR, it would put the journal inside the data directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbdel {

// The variables' values; an unset variable is an empty one.
struct JournalEnvironment {
  std::string dbdel_journal;   // DBDEL_JOURNAL
  std::string xdg_state_home;  // XDG_STATE_HOME
  std::string home;            // HOME
};

// The journal's absolute path, or, when it is empty, why there is none.
struct JournalPlace {
  std::string path;
  std::string reason;
};

// Where the journal is; start_directory is the absolute path of the
// directory dbdel was started in, empty when it could not be learnt.
JournalPlace FindJournal(const JournalEnvironment& environment, std::string_view start_directory);

// The directories that lead to the file at path, outermost first ("/a",
// "/a/b" for "/a/b/journal"), for the writer to make, mode 0700, where they
// are missing.
std::vector<std::string> JournalDirectories(std::string_view path);

}  // namespace dbdel
