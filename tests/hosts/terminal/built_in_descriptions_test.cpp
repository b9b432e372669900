#include "hosts/terminal/built_in_descriptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace dbdel {
namespace {

// Each set holds what the installed description of its name holds, for
// every capability the program reads, so the two cannot drift apart.
TEST(BuiltInDescriptions, HoldWhatTheInstalledDescriptionsHold) {
  for (const char* variable : {"TERMINFO", "TERMINFO_DIRS"}) {
    if (std::getenv(variable) != nullptr) GTEST_SKIP() << variable << " is set";
  }
  int compared = 0;
  for (const BuiltInSet* set : {&XtermSet(), &ScreenSet(), &LinuxSet()}) {
    const std::optional<terminfo::Description> installed = terminfo::FindDescription(set->name);
    if (!installed) {
      std::cout << set->name << " is not installed: not compared\n";
      continue;
    }
    ++compared;
    const terminfo::Description built_in = BuiltInDescription(*set);
    for (const CapRow& row : kCapRows) {
      EXPECT_EQ(built_in.Flag(row.cap), installed->Flag(row.cap)) << set->name << " " << row.name;
      EXPECT_EQ(built_in.Number(row.cap), installed->Number(row.cap)) << set->name << " " << row.name;
      EXPECT_EQ(built_in.String(row.cap), installed->String(row.cap)) << set->name << " " << row.name;
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of the three descriptions is installed";
}

TEST(BuiltInDescriptions, NamesGetTheirFamilysSet) {
  const struct {
    std::string_view term;
    const BuiltInSet* set;
  } cases[] = {
      {"xterm", &XtermSet()},
      {"xterm-kitty", &XtermSet()},
      {"xterm-ghostty", &XtermSet()},
      {"foot", &XtermSet()},
      {"foot-extra", &XtermSet()},
      {"alacritty", &XtermSet()},
      {"wezterm", &XtermSet()},
      {"contour-latest", &XtermSet()},
      {"vte-256color", &XtermSet()},
      {"gnome", &XtermSet()},
      {"konsole-direct", &XtermSet()},
      {"st-256color", &XtermSet()},
      {"iterm2", &XtermSet()},
      {"rxvt-unicode-256color", &XtermSet()},  // by its -256color
      {"mlterm-direct", &XtermSet()},
      {"tmux-256color", &ScreenSet()},  // tmux and screen come first...
      {"screen-256color", &ScreenSet()},
      {"screen.xterm-256color", &ScreenSet()},
      {"tmux-direct", &ScreenSet()},
      {"linux", &LinuxSet()},
      {"linux-256color", &LinuxSet()},  // ...then linux, then the xterm family
      {"dumb", nullptr},
      {"nosuchterm", nullptr},
      {"vt100", nullptr},
      {"stterm", nullptr},  // st- with its dash only
      {"kitty", nullptr},   // -kitty with its dash only
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(BuiltInSetFor(c.term), c.set) << c.term;
}

// A compiled set reads back as its settings, whatever the places' order.
TEST(BuiltInDescriptions, CompiledSettingsReadBack) {
  using cap_settings::Has;
  using cap_settings::Number;
  using cap_settings::Text;
  const CapSetting settings[] = {Text("setab", "\x1b[4%p1%dm"), Has("bce"), Number("colors", 70), Text("bel", ""),
                                 Text("cup", "\x1b[%i%p1%d;%p2%dH")};
  const std::optional<terminfo::Description> d =
      terminfo::Description::Parse(CompiledDescription("t|a test", settings));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->Flag(CapOf("bce")));
  EXPECT_FALSE(d->Flag(CapOf("am")));
  EXPECT_EQ(d->Number(CapOf("colors")), 70);
  EXPECT_EQ(d->Number(CapOf("cols")), -1);
  EXPECT_EQ(d->String(CapOf("bel")), "");
  EXPECT_EQ(d->String(CapOf("setab")), "\x1b[4%p1%dm");
  EXPECT_EQ(d->String(CapOf("cup")), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_FALSE(d->String(CapOf("setaf")));
}

}  // namespace
}  // namespace dbdel
