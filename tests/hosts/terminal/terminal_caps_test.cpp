#include "hosts/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_type.h"

namespace dbdel {
namespace {

// The told length of a move's string is the length of its expansion, for
// every number a screen move can ask for; any form it cannot tell is left to
// the expansion.
TEST(TerminalCaps, ParamLengthIsTheExpansionsLength) {
  struct Form {
    std::string cap;
    bool told;
  };
  const std::vector<Form> forms = {
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"\x1b[%p2%d;%p1%dH", true},
      {"%i%i%p1%d", false},
      {"%p1%d%i%p2%d", false},
      {"%i%p2%d", true},
      {"%%%p1%d%%", true},
      {"\x1b[A", true},
      {"", true},
      {"%p1%c", false},
      {"%p1%02d", false},
      {"%p1%p2%d%d", false},
      {"%?%p1%t\x1b[C%;", false},
      {"\x1b[C$<2>", false},
      {"%p1%{1}%+%d", false},
  };
  for (const Form& form : forms) {
    for (int a = -12; a <= 130; ++a) {
      for (int b : {0, 9, 10, 99, 100}) {
        const std::optional<std::size_t> length = ParamLength(form.cap, a, b);
        ASSERT_EQ(length.has_value(), form.told) << ::testing::PrintToString(form.cap);
        if (length) {
          ASSERT_EQ(*length, Param(form.cap, a, b).size()) << ::testing::PrintToString(form.cap) << a << b;
        }
      }
    }
  }
  // The descriptions installed here: their moves are told, or expanded.
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    std::string error;
    const std::optional<TerminalCaps> caps = LoadTerminalCaps(term, true, error);
    if (!caps) continue;
    for (const std::string* cap :
         {&caps->cup, &caps->cuu, &caps->cud, &caps->cuf, &caps->cub, &caps->hpa, &caps->vpa}) {
      for (int a = 0; a <= 130; ++a) {
        const std::optional<std::size_t> length = ParamLength(*cap, a, a / 2);
        if (length) {
          ASSERT_EQ(*length, Param(*cap, a, a / 2).size()) << term << ::testing::PrintToString(*cap);
        }
      }
    }
  }
}

}  // namespace
}  // namespace dbdel
