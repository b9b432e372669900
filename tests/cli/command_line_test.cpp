// The command line: what each line asks for, and what getopt_long says of
// a wrong one.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<std::string> arguments;
  Action action;
  std::string directory;
  std::string error;   // our own message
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

}  // namespace
}  // namespace dbdel
