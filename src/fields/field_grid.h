// Screen fields and the operations around them: their flag bits, stepping
// the current field with the cursor keys, the key-hint status line on row 25,
// and EditField, which edits one field in place with its prompt lines and
// status line shown.
//
// Rows and columns are 1-based screen positions on the 80 x 25 layout:
// prompt lines on rows 21 to 23, the status line on row 25.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/key_code.h"
#include "input/line_editor.h"
#include "settings/screen_settings.h"

namespace dbdel {

inline constexpr std::size_t kLabelCapacity = 35;
inline constexpr std::size_t kLineCapacity = 80;  // a prompt line or the status line
inline constexpr int kPickField = 0;              // bit of FieldFlags: the entry area shows text to pick

// One field of a screen: a label and an entry area the line editor edits.
struct ScreenField {
  std::uint8_t LabelCol = 0;
  std::uint8_t LabelRow = 0;
  std::string Label;  // at most kLabelCapacity characters
  std::uint8_t EntryCol = 0;
  std::uint8_t EntryRow = 0;
  std::uint8_t EntryLength = 0;  // width of the entry area, and the most characters typed into it
  std::uint8_t CharClass = 0;    // chooses the allowed characters
  std::uint8_t PromptNo = 0;     // chooses the prompt lines
  std::uint8_t AuxByte = 0;      // not read
  std::uint8_t FieldFlags = 0;   // bit 0: kPickField
  OptionSet InputOptions = 0;    // handed to InputLine
};

// A field's prompt: line i shows on row 20 + i.
using PromptLines = std::array<std::string, 3>;

// Sets bit n (0 to 7) of flags; any other n leaves flags alone.
void SetFlagBit(int n, std::uint8_t& flags);
// True when bit n (0 to 7) of flags is set; false for any other n.
bool TestFlagBit(int n, std::uint8_t flags);

// Returns index moved by one for the key: back on Up or Left, forward on
// Down, Enter or Right, wrapping between low and high; any other key leaves it.
std::int16_t StepFieldIndex(KeyCode key, std::int16_t index, std::int16_t low, std::int16_t high);

// Lays out the items of text (separated by two blanks) evenly across an
// 80-column line.
void SpreadItems(std::string& text);

// Writes text on row 25 from column 1 in NormalAttr; the cells after it stay.
void WriteStatusLine(const ScreenSettings& settings, std::string_view text);

// Edits text in the field's entry area in EntryAttr (blinking for a pick
// field) with the prompt lines and the status line shown, then gives the area
// back its former attribute, and returns the key that ended the edit. Leaves
// the cursor hidden.
KeyCode EditField(const ScreenSettings& settings, std::string& text, const ScreenField& field, std::string_view status,
                  const PromptLines& prompt_lines, std::string_view allowed);

}  // namespace dbdel
