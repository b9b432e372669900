// The command line: what each line asks for, and what getopt_long says of
// a wrong one.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

using Action = CommandLine::Action;

// Checks what ReadCommandLine makes of an argument list: the action, the directory, the error text
// and what reaches standard error. The table puts each row through these four checks, and the
// later tests look at the option values that a row has no column for. A wrong line shows either in
// the error text or as printed text, so no row fills both. The argument lists leave out the
// program name, which the printed messages give as dbdel.
struct Case {
  std::vector<std::string> arguments;
  Action action;
  // Compared in the error and help rows too. An operand read before the reading stopped stays
  // here, so A B fails with A in place, while --help A B leaves it empty.
  std::string directory;
  std::string error;    // our own message
  std::string printed;  // what getopt_long printed
};

TEST(CommandLineTest, Table) {
  const Case cases[] = {
      {{}, Action::Run, "", "", ""},
      {{"/srv/app/site3"}, Action::Run, "/srv/app/site3", "", ""},
      {{"--", "-dir"}, Action::Run, "-dir", "", ""},
      {{"--", "--help"}, Action::Run, "--help", "", ""},
      {{"-h"}, Action::Help, "", "", ""},
      {{"--help"}, Action::Help, "", "", ""},
      {{"--he"}, Action::Help, "", "", ""},
      {{"-V"}, Action::Version, "", "", ""},
      {{"--version", "--help"}, Action::Version, "", "", ""},
      {{"A", "--help"}, Action::Help, "A", "", ""},
      {{"--help", "--bogus"}, Action::Help, "", "", ""},
      {{"--help", "A", "B"}, Action::Help, "", "", ""},
      {{"A", "B"}, Action::UsageError, "A", "extra operand 'B'", ""},
      {{"A", "B", "--help"}, Action::UsageError, "A", "extra operand 'B'", ""},
      {{"A", "--", "B"}, Action::UsageError, "A", "extra operand 'B'", ""},
      {{"A", "B\x1b[2J"}, Action::UsageError, "A", "extra operand 'B?[2J'", ""},
      {{"--bogus", "--help"}, Action::UsageError, "", "", "dbdel: unrecognized option '--bogus'\n"},
      {{"-x"}, Action::UsageError, "", "", "dbdel: invalid option -- 'x'\n"},
      {{"--help=yes"}, Action::UsageError, "", "", "dbdel: option '--help' doesn't allow an argument\n"},
      {{"--list", "A"}, Action::List, "A", "", ""},
      {{"--json", "--list"}, Action::List, "", "", ""},
      {{"--remove", "X"}, Action::Remove, "", "", ""},
      {{"--remove-record", "7", "-ynv", "--wait", "0"}, Action::Remove, "", "", ""},
      {{"--re"},
       Action::UsageError,
       "",
       "",
       "dbdel: option '--re' is ambiguous; possibilities: '--records' '--remove' '--remove-record' "
       "'--restore-screen'\n"},
      {{"--wait"}, Action::UsageError, "", "", "dbdel: option '--wait' requires an argument\n"},
      {{"--list", "--list"}, Action::UsageError, "", "option '--list' given twice", ""},
      {{"-y", "--yes", "--help"}, Action::UsageError, "", "option '--yes' given twice", ""},
      {{"--json"}, Action::UsageError, "", "--json needs --list or --history", ""},
      {{"--records"}, Action::UsageError, "", "--records needs --list", ""},
      {{"--list", "--json", "--records"}, Action::UsageError, "", "--json does not go with --records", ""},
      {{"--list", "--remove", "X"}, Action::UsageError, "", "--list does not go with --remove", ""},
      {{"--list", "--remove-record", "2"}, Action::UsageError, "", "--list does not go with --remove-record", ""},
      {{"--list", "-y"}, Action::UsageError, "", "--yes needs --remove, --remove-record, --undo or --undo-record", ""},
      {{"-n"}, Action::UsageError, "", "--dry-run needs --remove, --remove-record, --undo or --undo-record", ""},
      {{"-v"}, Action::UsageError, "", "--verbose needs --remove, --remove-record, --undo or --undo-record", ""},
      {{"--wait", "3"}, Action::UsageError, "", "--wait needs --remove, --remove-record, --undo or --undo-record", ""},
      {{"--json", "--help"}, Action::Help, "", "", ""},
      {{"--history"}, Action::History, "", "", ""},
      {{"--history", "--json", "A"}, Action::History, "A", "", ""},
      {{"--all", "--history", "--json"}, Action::History, "", "", ""},
      {{"--no-journal"}, Action::Run, "", "", ""},
      {{"--no-journal", "A"}, Action::Run, "A", "", ""},
      {{"--remove", "X", "--no-journal", "-n"}, Action::Remove, "", "", ""},
      {{"--h"}, Action::UsageError, "", "", "dbdel: option '--h' is ambiguous; possibilities: '--help' '--history'\n"},
      {{"--history", "--history"}, Action::UsageError, "", "option '--history' given twice", ""},
      {{"--history", "--list"}, Action::UsageError, "", "--history does not go with --list", ""},
      {{"--history", "--remove", "X"}, Action::UsageError, "", "--history does not go with --remove", ""},
      {{"--remove-record", "2", "--history"}, Action::UsageError, "", "--history does not go with --remove-record", ""},
      {{"--history", "--records"}, Action::UsageError, "", "--records needs --list", ""},
      {{"--history", "-y"},
       Action::UsageError,
       "",
       "--yes needs --remove, --remove-record, --undo or --undo-record",
       ""},
      {{"--history", "-n"},
       Action::UsageError,
       "",
       "--dry-run needs --remove, --remove-record, --undo or --undo-record",
       ""},
      {{"--history", "--wait", "1"},
       Action::UsageError,
       "",
       "--wait needs --remove, --remove-record, --undo or --undo-record",
       ""},
      {{"--all"}, Action::UsageError, "", "--all needs --history", ""},
      {{"--list", "--all"}, Action::UsageError, "", "--all needs --history", ""},
      {{"--history", "--all", "A"}, Action::UsageError, "A", "--all does not go with DIR", ""},
      {{"A", "--all", "--history"}, Action::UsageError, "A", "--all does not go with DIR", ""},
      {{"--history", "--no-journal"}, Action::UsageError, "", "--no-journal does not go with --history", ""},
      {{"--list", "--no-journal"}, Action::UsageError, "", "--no-journal does not go with --list", ""},
      {{"--undo"}, Action::Undo, "", "", ""},
      {{"--undo-record", "3", "A"}, Action::Undo, "A", "", ""},
      {{"--undo", "-ynv", "--wait", "0", "A"}, Action::Undo, "A", "", ""},
      {{"--undo-record", "2", "--dry-run"}, Action::Undo, "", "", ""},
      {{"--und"},
       Action::UsageError,
       "",
       "",
       "dbdel: option '--und' is ambiguous; possibilities: '--undo' '--undo-record'\n"},
      {{"--undo-record"}, Action::UsageError, "", "", "dbdel: option '--undo-record' requires an argument\n"},
      {{"--undo-record", "0"}, Action::UsageError, "", "invalid record number '0'", ""},
      {{"--undo", "--undo"}, Action::UsageError, "", "option '--undo' given twice", ""},
      {{"--undo", "--undo-record", "2"}, Action::UsageError, "", "--undo does not go with --undo-record", ""},
      {{"--undo-record", "2", "--undo"}, Action::UsageError, "", "--undo does not go with --undo-record", ""},
      {{"--undo", "--list"}, Action::UsageError, "", "--undo does not go with --list", ""},
      {{"--remove", "X", "--undo"}, Action::UsageError, "", "--undo does not go with --remove", ""},
      {{"--undo-record", "2", "--remove-record", "2"},
       Action::UsageError,
       "",
       "--undo-record does not go with --remove-record",
       ""},
      {{"--undo", "--history"}, Action::UsageError, "", "--undo does not go with --history", ""},
      {{"--undo", "--all"}, Action::UsageError, "", "--undo does not go with --all", ""},
      {{"--undo-record", "1", "--no-journal"},
       Action::UsageError,
       "",
       "--undo-record does not go with --no-journal",
       ""},
      {{"--undo", "-r"}, Action::UsageError, "", "--restore-screen does not go with --undo", ""},
      {{"-r", "--undo-record", "2"}, Action::UsageError, "", "--restore-screen does not go with --undo-record", ""},
      {{"--undo", "--json"}, Action::UsageError, "", "--json needs --list or --history", ""},
      {{"--undo", "--records"}, Action::UsageError, "", "--records needs --list", ""},
      {{"-r", "A"}, Action::Run, "A", "", ""},
      {{"A", "--restore-screen"}, Action::Run, "A", "", ""},
      {{"--rest"}, Action::Run, "", "", ""},
      {{"-r", "--list"}, Action::UsageError, "", "--restore-screen does not go with --list", ""},
      {{"--remove", "X", "-r"}, Action::UsageError, "", "--restore-screen does not go with --remove", ""},
      {{"-r", "--remove-record", "2"}, Action::UsageError, "", "--restore-screen does not go with --remove-record", ""},
      {{"-r", "-r"}, Action::UsageError, "", "option '--restore-screen' given twice", ""},
      {{"--history", "-r"}, Action::UsageError, "", "--restore-screen does not go with --history", ""},
      {{"-r", "--no-journal"}, Action::Run, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += " [" + a + "]";
    SCOPED_TRACE("dbdel" + shown);
    ::testing::internal::CaptureStderr();
    const CommandLine line = ReadCommandLine(c.arguments);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.error, c.error);
  }
}

// Covers the flags json, all and no_journal, both set and at their defaults, since a table row
// would pass even if an accepted option left its flag unset.
TEST(CommandLineTest, JournalOptions) {
  CommandLine line = ReadCommandLine({"--history", "--json", "--all"});
  EXPECT_TRUE(line.json);
  EXPECT_TRUE(line.all);
  EXPECT_FALSE(line.no_journal);
  EXPECT_FALSE(ReadCommandLine({"--history"}).all);
  // --no-journal goes with a removal or a plain run; the table has it refused beside --list,
  // --history and --undo-record.
  line = ReadCommandLine({"--remove-record", "3", "--yes", "--no-journal"});
  EXPECT_TRUE(line.no_journal);
  EXPECT_TRUE(ReadCommandLine({"--no-journal"}).no_journal);
  EXPECT_FALSE(ReadCommandLine({"--remove", "X"}).no_journal);
}

// The option, else the variable (empty: unset), else 437; a wrong one of
// either is a usage error that lists the accepted numbers, unless the line
// was already decided.
TEST(CommandLineTest, CodePage) {
  const std::string accepted = " (accepted: " + AcceptedCodePages() + ")";
  struct CodePageCase {
    std::vector<std::string> arguments;
    const char* variable;
    Action action;
    int code_page;
    std::string error;
  };
  const CodePageCase cases[] = {
      {{}, nullptr, Action::Run, 437, ""},
      {{}, "", Action::Run, 437, ""},
      {{"--list"}, "866", Action::List, 866, ""},
      {{"--codepage", "852", "--list"}, "866", Action::List, 852, ""},
      {{"-C", "852", "--history"}, "12", Action::History, 852, ""},
      {{"-C737", "--undo"}, nullptr, Action::Undo, 737, ""},
      {{"--codepage=437", "--remove", "X"}, "852", Action::Remove, 437, ""},
      {{"--codepage", "999"}, nullptr, Action::UsageError, 437, "invalid code page '999'" + accepted},
      {{"--codepage", "x"}, "852", Action::UsageError, 437, "invalid code page 'x'" + accepted},
      {{"--list"}, "12", Action::UsageError, 437, "invalid DBDEL_CODEPAGE '12'" + accepted},
      {{"-C", "852", "-C", "866"}, nullptr, Action::UsageError, 852, "option '--codepage' given twice"},
      {{"--help"}, "12", Action::Help, 437, ""},
      {{"A", "B"}, "12", Action::UsageError, 437, "extra operand 'B'"},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + (c.variable != nullptr ? c.variable : "(unset)"));
    CommandLine line = ReadCommandLine(c.arguments);
    ChooseCodePage(line, c.variable);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.code_page, c.code_page);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLineTest, RestoreScreen) {
  EXPECT_FALSE(ReadCommandLine({}).restore_screen);
  EXPECT_FALSE(ReadCommandLine({"A"}).restore_screen);
  // The first list names its type because the element type is deduced from it; the bare braces
  // after it could not supply one. The three lists cover the short form, the full name and a
  // prefix, with the operand on either side.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-r"}, {"--restore-screen", "A"}, {"A", "--rest"}}) {
    EXPECT_TRUE(ReadCommandLine(arguments).restore_screen) << arguments[0];
  }
}

// The two ways to ask for an undo are kept apart: --undo sets a flag and leaves undo_record unset,
// while --undo-record stores its number and leaves the flag false. The action is Undo for both, so
// a caller has to look at these fields to tell them apart.
TEST(CommandLineTest, UndoArguments) {
  CommandLine line = ReadCommandLine({"--undo", "--wait", "5", "-y", "D"});
  EXPECT_TRUE(line.undo);
  EXPECT_FALSE(line.undo_record);
  EXPECT_EQ(line.wait_seconds, 5);
  EXPECT_TRUE(line.yes);
  // 2147483647 is 2^31 - 1, the largest number accepted; the list below holds the next one up,
  // which is refused.
  line = ReadCommandLine({"--undo-record", "2147483647", "-n", "-v"});
  EXPECT_FALSE(line.undo);
  EXPECT_EQ(line.undo_record, 2147483647);
  EXPECT_TRUE(line.dry_run);
  EXPECT_TRUE(line.verbose);
  // N follows --remove-record's rule.
  for (const char* bad : {"-1", "1x", "", "2147483648"}) {
    SCOPED_TRACE(bad);
    // The value is an argument of its own, so -1 is taken as the number for --undo-record and not
    // as an option.
    line = ReadCommandLine({"--undo-record", bad});
    EXPECT_EQ(line.action, Action::UsageError);
    EXPECT_EQ(line.error, std::string("invalid record number '") + bad + "'");
  }
}

TEST(CommandLineTest, RemovalArguments) {
  // --remove and --remove-record may be given together, and both values are kept. The name is one
  // argument, so its blank survives.
  CommandLine line = ReadCommandLine({"--remove", "A B", "--remove-record", "2147483647", "--wait", "3", "-y", "D"});
  EXPECT_EQ(line.action, Action::Remove);
  EXPECT_EQ(line.remove_name, "A B");
  EXPECT_EQ(line.remove_record, 2147483647);
  EXPECT_EQ(line.wait_seconds, 3);
  EXPECT_TRUE(line.yes);
  EXPECT_EQ(line.directory, "D");
  line = ReadCommandLine({"--remove", "--list"});  // an option argument may look like an option
  EXPECT_EQ(line.action, Action::Remove);
  EXPECT_EQ(line.remove_name, "--list");
  // Without --wait the field holds the default, so a caller needs no separate test for a missing
  // option.
  EXPECT_EQ(ReadCommandLine({"--remove", "A"}).wait_seconds, kDefaultWaitSeconds);

  // A record number is a decimal number from 1 that fits in 32 bits; a wait
  // is a whole number of seconds.
  for (const char* bad : {"0", "-1", "+1", " 1", "1x", "x", "", "2147483648", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    // Only plain digits pass: +1 and a leading blank are refused, though C's strtol would take
    // both. The longest value does not fit even in 64 bits, so the conversion has to notice the
    // overflow and not wrap round to some valid number.
    line = ReadCommandLine({"--remove-record", bad});
    EXPECT_EQ(line.action, Action::UsageError);
    // The message quotes the argument as typed, so an empty one shows as two quotes with nothing
    // between them.
    EXPECT_EQ(line.error, std::string("invalid record number '") + bad + "'");
  }
  // 0 is absent from this list because a wait of 0 is valid, as the table's --wait 0 rows show,
  // whereas record 0 is refused.
  for (const char* bad : {"-1", "1.5", "x", ""}) {
    SCOPED_TRACE(bad);
    // --remove-record 1 is there because --wait needs a removal or an undo beside it; with --wait
    // alone, even a good number is an error.
    line = ReadCommandLine({"--remove-record", "1", "--wait", bad});
    EXPECT_EQ(line.error, std::string("invalid number of seconds '") + bad + "'");
  }
}

}  // namespace
}  // namespace dbdel
