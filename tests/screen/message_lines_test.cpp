// Splitting message texts into box lines.
#include "screen/message_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

std::vector<std::string> Split(std::string_view text) {
  const MessageLines lines = SplitMessageLines(text);
  return {lines.Lines.begin(), lines.Lines.begin() + static_cast<std::ptrdiff_t>(lines.Count)};
}

std::string Pieces(int n, std::size_t length = 1) {
  std::string text;
  for (int k = 1; k <= n; ++k) {
    if (k > 1) text += "  ";
    text += std::string(length, static_cast<char>('@' + k));
  }
  return text;
}

TEST(MessageLinesTest, TwoBlanksEndALine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {""}},
      {"one line", {"one line"}},
      {"a  b", {"a", "b"}},
      {"a   b", {"a", " b"}},      // a run of three leaves a blank at the next line's start
      {"a    b", {"a", "", "b"}},  // a run of four gives an empty line
      {"a  ", {"a", ""}},
      {"a ", {"a", ""}},  // the lone blank left over gives an empty line
      {"The list of file names could not be opened.  Do you wish to try again?  (Y/N)   ",
       {"The list of file names could not be opened.", "Do you wish to try again?", "(Y/N)", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.lines) << '"' << c.text << '"';
}

TEST(MessageLinesTest, PiecesBeyondTheTenthReplaceLineTen) {
  const std::vector<std::string> lines = Split(Pieces(12));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8], "I");
  EXPECT_EQ(lines[9], "L");
}

TEST(MessageLinesTest, TextsAndLinesBeyondTheLimitsAreCut) {
  // Five pieces of 50 make 258 characters; the first 253 keep 45 of the last.
  const std::vector<std::string> lines = Split(Pieces(5, 50));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], std::string(50, 'D'));
  EXPECT_EQ(lines[4], std::string(45, 'E'));

  EXPECT_EQ(Split(std::string(80, 'x') + "  y"), (std::vector<std::string>{std::string(74, 'x'), "y"}));
  EXPECT_EQ(LongestLine(SplitMessageLines(std::string(80, 'x'))), 74u);
}

}  // namespace
}  // namespace dbdel
