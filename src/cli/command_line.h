// The command line: `dbdel [OPTION]... [DIR]`, read with getopt_long.
//
// Reading it has no effect but the messages getopt_long itself prints on
// stderr for an unknown or ambiguous option or a missing option argument
// (each beginning "dbdel: ", whatever the program was called as). The
// caller prints the usage error's own message and the "Try" line, and acts
// on the rest: the directory is entered only after the whole line was read.
#pragma once

#include <string>
#include <vector>

namespace dbdel {

struct CommandLine {
  enum class Action {
    Run,         // the full-screen program on Directory
    Help,        // print the help text, exit 0
    Version,     // print the version, exit 0
    UsageError,  // a wrong command line: exit 2
  };
  Action action = Action::Run;
  // The directory holding DBList and CONTROL; empty for the current one.
  std::string directory;
  // The usage error's message when it is ours, not getopt_long's (it has
  // then printed its own): e.g. "extra operand 'B'".
  std::string error;
};

// Reads the arguments after the program's name. --help and --version act
// wherever they stand, unless an argument before them is already a usage
// error; "--" ends the options.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The text as it may go to a terminal: control characters become '?'.
std::string PrintableText(const std::string& text);

}  // namespace dbdel
