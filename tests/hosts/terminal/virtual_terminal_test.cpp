#include "hosts/terminal/virtual_terminal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "terminal_model/terminal_model.h"

namespace dbdel {
namespace {

// Output cut short inside a sequence is a failure of the test that fed it,
// read no further than its end (the bytes sit in a buffer of exactly their
// size, so a sanitizer build sees any read past it).
TEST(VirtualTerminal, OutputCutShortIsAFailureNotAReadPastTheEnd) {
  for (std::string_view cut : {"ab\xe2\x94", "\xc3", "\x1b(", "\x1b[", "\x1b[?25", "\x1b[1;2"}) {
    const std::vector<char> exact(cut.begin(), cut.end());
    testing::VirtualTerminal vt(25, 80);
    EXPECT_NONFATAL_FAILURE(vt.Feed(std::string_view(exact.data(), exact.size())), "cut short");
  }
  testing::VirtualTerminal vt(25, 80);
  vt.Feed("\x1b[2;3H\xe2\x94\x80");  // whole: no failure
  EXPECT_EQ(vt.At(1, 2).ch, U'\u2500');
}

// What a page painter never sends is a problem of the strict model and none
// of the lenient one; both act on it the same way.
TEST(VirtualTerminal, StrictModeNotesWhatAPagePainterNeverSends) {
  const struct {
    std::string_view bytes;
    std::string_view problem;  // empty: none
  } cases[] = {
      {"\x1b[5;9H\x1b[1;31;44mA\x1b[m\x1b[K\x1b[?25l\x1b(0q\x1b(B\a\b\r\n", ""},
      {"\x1b[?1049h\x1b[?2004l", ""},  // modes change nothing shown
      {"\t", "control byte sent raw: 9"},
      {"\x0e", "control byte sent raw: 14"},
      {"\x1b[4m", ""},  // known, and the pen then differs from every host pen
      {"\x1b[66m", "unexpected SGR 66"},
      {"\x1b[38m", "unexpected SGR 38 without its colour"},
      {"\x1b[5i", "unexpected CSI i"},
      {"\x1b[?5J", "unexpected CSI ? J"},
      {"\x1b[1 q", "unexpected CSI q"},
      {"\x1b=", "unexpected ESC ="},
      {"\x1b]0;title\a", "unexpected ESC ]"},
      {"\x80", "not UTF-8"},
      {"\x1b[26;1H", "cursor moved off the screen to 25,0"},
      {"\x1b[1;80HX\x1b[C", "cursor moved off the screen to 0,80"},
      {"\x1b[3A", "cursor moved off the screen to -3,0"},
      {"\x1b[25;1H\n", "the screen scrolled"},
      {"\x1b[25;80HXY", "the screen scrolled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    terminal_model::Screen strict = terminal_model::MakeScreen(25, 80, terminal_model::Strictness::kStrict);
    terminal_model::Screen lenient = terminal_model::MakeScreen(25, 80);
    terminal_model::Feed(strict, c.bytes);
    terminal_model::Feed(lenient, c.bytes);
    if (c.problem.empty()) {
      EXPECT_TRUE(strict.problems.empty()) << strict.problems.front();
    } else {
      ASSERT_EQ(strict.problems.size(), 1u);
      EXPECT_NE(strict.problems[0].find(c.problem), std::string::npos) << strict.problems[0];
    }
    EXPECT_TRUE(lenient.problems.empty());
    EXPECT_EQ(strict.cells, lenient.cells);
    EXPECT_EQ(strict.row, lenient.row);
    EXPECT_EQ(strict.col, lenient.col);
  }
}

// The lenient model keeps a sequence cut between two reads for the next.
TEST(VirtualTerminal, LenientModeJoinsASequenceSplitBetweenFeeds) {
  terminal_model::Screen s = terminal_model::MakeScreen(25, 80);
  terminal_model::Feed(s, "\x1b[3;");
  terminal_model::Feed(s, "4H\xe2\x94");
  terminal_model::Feed(s, "\x80");
  EXPECT_EQ(s.At(2, 3).ch, U'\u2500');
  EXPECT_EQ(s.col, 4);
  EXPECT_TRUE(s.problems.empty());
}

}  // namespace
}  // namespace dbdel
