// The command line: `dbdel [OPTION]... [DIR]`, read with getopt_long.
//
// Without options the program runs on the full screen. --list and --remove
// (or --remove-record) ask for the script mode, which lists or removes
// without a screen; --history lists the journal of removals, and --undo (or
// --undo-record) takes the newest removal back. --codepage goes with all. The options
// that only make sense with one of them are usage errors without it, as -r
// (the screen mode's) is with them.
//
// Reading the line has no effect but the messages getopt_long itself prints
// on stderr for an unknown or ambiguous option or a missing option argument
// (each beginning "dbdel: ", whatever the program was called as). The
// caller prints the usage error's own message and the "Try" line, and acts
// on the rest: the directory is entered only after the whole line was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/code_page.h"

namespace dbdel {

// How long a removal waits for a DBList that another program holds.
inline constexpr int kDefaultWaitSeconds = 10;

struct CommandLine {
  enum class Action {
    Run,         // the full-screen program on the directory
    List,        // --list: every entry in use, without a screen
    Remove,      // --remove / --remove-record: one removal, without a screen
    History,     // --history: the journal's removals in the directory, or in all
    Undo,        // --undo / --undo-record: a removal taken back, without a screen
    Help,        // print the help text, exit 0
    Version,     // print the version, exit 0
    UsageError,  // a wrong command line: exit 2
  };
  Action action = Action::Run;
  // The directory holding DBList and CONTROL, when one was given (an empty
  // one is a directory that cannot be used); else the current one.
  std::string directory;
  bool directory_given = false;
  // The usage error's message when it is ours, not getopt_long's (it has
  // then printed its own): e.g. "extra operand 'B'".
  std::string error;

  // -r: the run on the terminal's alternate screen, the screen from before
  // it given back at the end.
  bool restore_screen = false;

  // --list and --history
  bool json = false;     // --json: one JSON array
  bool records = false;  // --records (--list only): the record number, a tab, the name
  bool all = false;      // --all (--history only): the removals of every directory
  // --remove NAME and --remove-record N (both: record N only if so named).
  std::optional<std::string> remove_name;
  std::optional<std::int32_t> remove_record;
  // --undo, and --undo-record N: the newest removal (of record N) taken back.
  bool undo = false;
  std::optional<std::int32_t> undo_record;
  // A removal's or an undo's.
  bool yes = false;                        // -y: no question
  bool dry_run = false;                    // -n: say what would be done, write nothing
  bool verbose = false;                    // -v: say what was done
  int wait_seconds = kDefaultWaitSeconds;  // --wait: for a DBList in use
  bool no_journal = false;                 // --no-journal: a removal without a record in the journal

  // -C, --codepage N, else DBDEL_CODEPAGE (ChooseCodePage): the code page a
  // name's bytes are shown and read in, in every mode.
  int code_page = kDefaultCodePage;
  bool code_page_given = false;
};

// Reads the arguments after the program's name. --help and --version act
// wherever they stand, unless an argument before them is already a usage
// error; "--" ends the options.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// Takes the code page from DBDEL_CODEPAGE's value (null or empty: unset)
// when the line gave none: the option wins. A value that names no accepted
// code page makes the line a usage error. A line already decided (--help,
// --version, a usage error) stays as it is.
void ChooseCodePage(CommandLine& line, const char* variable);

}  // namespace dbdel
