// The descriptions the program carries for the terminal types most used
// today, for a host that has none of its own for the type in TERM (a
// terminal reached over ssh from a newer machine): an xterm-256color set
// for the xterm family, a screen-256color set for screen and tmux, and a
// Linux console set. Each holds the values of the installed description it
// is named for, for every capability the program reads (kCapRows), so a run
// drawn with one sends the bytes a run with that description sends.
//
// A set is written in the compiled form (terminfo.h), so that it is read by
// the one reader every description goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminfo.h"

namespace dbdel {

// One capability's value in a set: a flag that is on, a number, or a string.
struct CapSetting {
  terminfo::Cap cap;
  int number = 0;
  std::string_view text;
};

namespace cap_settings {
consteval CapSetting Has(std::string_view name) { return {CapOf(name), 1, {}}; }
consteval CapSetting Number(std::string_view name, int value) { return {CapOf(name), value, {}}; }
consteval CapSetting Text(std::string_view name, std::string_view text) { return {CapOf(name), 0, text}; }
}  // namespace cap_settings

// A built-in description: the name of the one it is taken from, and its values.
struct BuiltInSet {
  std::string_view name;
  std::span<const CapSetting> settings;
};

// The three sets.
const BuiltInSet& XtermSet();
const BuiltInSet& ScreenSet();
const BuiltInSet& LinuxSet();

// The set for terminal type term, tried in this order: tmux* and screen*
// the screen set; linux* the Linux console's; a name of the xterm family
// (xterm*, *-kitty, *-ghostty, alacritty*, foot*, wezterm*, contour*,
// vte*, gnome*, konsole*, st-*, iterm*, *-256color, *-direct) the xterm
// set. Any other name has none.
const BuiltInSet* BuiltInSetFor(std::string_view term);

// The settings in the compiled form, under names (a description's names,
// '|'-separated): each capability absent that has no setting.
std::vector<std::uint8_t> CompiledDescription(std::string_view names, std::span<const CapSetting> settings);

// The set as a description, read as any description is.
terminfo::Description BuiltInDescription(const BuiltInSet& set);

}  // namespace dbdel
