#include "hosts/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/terminal/built_in_descriptions.h"
#include "support/files.h"
#include "support/scoped_env.h"

namespace dbdel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// Writes the settings as the compiled description of name under folder.
void PutDescription(const fs::path& folder, const std::string& name, std::span<const CapSetting> settings) {
  const std::vector<std::uint8_t> bytes = CompiledDescription(name, settings);
  fs::create_directories(folder / name.substr(0, 1));
  std::ofstream(folder / name.substr(0, 1) / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Which types are drawn, with what, and which are refused with what words,
// from a scratch TERMINFO that holds descriptions of names no installed one
// has (the built-in folders are searched after it).
TEST(LoadTerminalCaps, TheDescriptionFoundElseTheFamilysSetElseRefused) {
  using cap_settings::Has;
  using cap_settings::Number;
  using cap_settings::Text;
  testing::TempDir dir;
  const CapSetting own[] = {Number("colors", 8), Text("cup", "\x1b[%i%p1%d;%p2%dH"), Text("setaf", "\x1b[3%p1%dm"),
                            Text("setab", "\x1b[4%p1%dm")};
  const CapSetting generic[] = {Has("gn"), Text("cup", "\x1b[%i%p1%d;%p2%dH")};
  const CapSetting paper[] = {Has("hc"), Text("cup", "\x1b[%i%p1%d;%p2%dH")};
  const CapSetting no_cup[] = {Has("am")};
  PutDescription(dir.path(), "dbdel-own-kitty", own);
  PutDescription(dir.path(), "xterm-dbdel-generic", generic);
  PutDescription(dir.path(), "xterm-dbdel-paper", paper);
  PutDescription(dir.path(), "xterm-dbdel-no-cup", no_cup);
  const std::string folder = dir.path().string();
  ScopedEnv terminfo("TERMINFO", folder.c_str());
  ScopedEnv dirs("TERMINFO_DIRS", folder.c_str());
  ScopedEnv lines("LINES", nullptr);
  ScopedEnv columns("COLUMNS", nullptr);

  const struct {
    const char* term;
    int colours;  // of what is drawn with; -1: refused
    const char* error;
  } cases[] = {
      {"dbdel-own-kitty", 8, ""},     // its own description, not the family's set
      {"dbdel-test-kitty", 256, ""},  // none found: the xterm set
      {"tmux-dbdel-test", 256, ""},   // the screen set
      {"linux-dbdel-test", 8, ""},    // the Linux console's
      {"xterm-dbdel-generic", -1, "unknown terminal type 'xterm-dbdel-generic'"},
      {"xterm-dbdel-paper", -1, "unknown terminal type 'xterm-dbdel-paper'"},
      {"xterm-dbdel-no-cup", -1, "terminal type 'xterm-dbdel-no-cup' cannot address the cursor"},
      {"nosuchterm-dbdel", -1, "unknown terminal type 'nosuchterm-dbdel'"},
      {"xterm-\x1b[2J", 256, ""},
      {"", -1, "TERM is not set"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<TerminalCaps> caps = LoadTerminalCaps(c.term, true, error);
    ASSERT_EQ(caps.has_value(), c.colours >= 0) << ::testing::PrintToString(c.term) << ": " << error;
    if (caps) {
      EXPECT_EQ(caps->colours, c.colours) << c.term;
      EXPECT_EQ(caps->name, c.term);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
  // dumb stays refused, whether or not it is installed.
  std::string error;
  EXPECT_FALSE(LoadTerminalCaps("dumb", true, error));
}

// The built-in sets are read as a description would be: the tmux rules and
// the size from LINES and COLUMNS apply to them too.
TEST(LoadTerminalCaps, BuiltInSetsFollowTheRulesOfDescriptions) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  ScopedEnv terminfo("TERMINFO", folder.c_str());
  ScopedEnv dirs("TERMINFO_DIRS", folder.c_str());
  ScopedEnv lines("LINES", "40");
  ScopedEnv columns("COLUMNS", nullptr);
  std::string error;
  const std::optional<TerminalCaps> tmux = LoadTerminalCaps("tmux-dbdel-test", true, error);
  ASSERT_TRUE(tmux) << error;
  EXPECT_TRUE(tmux->back_colour_erase);
  EXPECT_EQ(tmux->ech, "\x1b[%p1%dX");
  EXPECT_EQ(tmux->rows, 40);
  EXPECT_EQ(tmux->cols, 80);
  const std::optional<TerminalCaps> screen = LoadTerminalCaps("screen-dbdel-test", true, error);
  ASSERT_TRUE(screen) << error;
  EXPECT_FALSE(screen->back_colour_erase);
  const std::optional<TerminalCaps> linux_console = LoadTerminalCaps("linux-dbdel-test", false, error);
  ASSERT_TRUE(linux_console) << error;
  EXPECT_EQ(linux_console->line_drawing['q'], 'q');
  EXPECT_FALSE(linux_console->keys.empty());
}

}  // namespace
}  // namespace dbdel
