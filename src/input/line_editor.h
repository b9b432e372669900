// The line editor: the one routine through which typed text and answers are
// read. It edits one line inside a field of fixed width on display page 0, in
// overwrite mode, and hands back the first key that is neither printable nor
// one of its editing keys.
//
// Rows and columns are 1-based screen positions; the editor talks to the BIOS
// and to video memory directly and knows nothing of windows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "input/key_code.h"

namespace dbdel {

// Option numbers; the numbers 0, 3, 4 and 6 have no effect.
enum class InputOption : std::uint8_t {
  UpperCase = 1,     // a typed "a" to "z" becomes "A" to "Z" before it is checked
  DashMask = 2,      // positions 3 and 6 show a dash and the cursor steps over them
  AutoEnter = 5,     // a character that fills the field ends the edit as Enter
  EditExisting = 7,  // the text passed in is shown and edited instead of emptied
};

// A set of option numbers 0 to 7, one byte: bit n is option n.
using OptionSet = std::uint8_t;

// The set holding the given options.
constexpr OptionSet Options(std::initializer_list<InputOption> options) {
  OptionSet set = 0;
  for (InputOption option : options) set = static_cast<OptionSet>(set | (1u << static_cast<unsigned>(option)));
  return set;
}

constexpr bool HasOption(OptionSet set, InputOption option) {
  return ((set >> static_cast<unsigned>(option)) & 1u) != 0;
}

// Largest number of allowed characters looked at, as the stored list holds.
inline constexpr std::size_t kAllowedCapacity = 255;

// Edits text in the field of max_len cells at (row, col) in attribute attr
// (low byte) until a terminating key, and returns that key. An empty allowed
// list accepts every printable character. On return the field shows the text
// and the cursor stays where it was last placed.
KeyCode InputLine(std::string_view allowed, std::string& text, std::int16_t attr, std::int16_t row, std::int16_t col,
                  std::int16_t max_len, OptionSet options);

}  // namespace dbdel
