#include "terminal/virtual_terminal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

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

}  // namespace
}  // namespace dbdel
