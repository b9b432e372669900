// Splitting a message text into the lines of a box (two blanks in a row end
// a line), and the box's layout. Shared by the message window and the
// question box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

inline constexpr std::size_t kMaxMessageLines = 10;
inline constexpr std::size_t kMaxMessageText = 253;  // leaves room for the two closing blanks
inline constexpr std::size_t kMaxMessageLine = 74;   // the widest line a box on 80 columns holds

struct MessageLines {
  std::array<std::string, kMaxMessageLines> Lines;
  std::size_t Count = 0;  // 1 to 10; an empty text gives one empty line
};

// Splits text at each pair of blanks, the end of the text ending the last
// line. Pieces beyond the tenth each replace line 10; a lone blank left at the
// end (a text ending in an odd number of blanks) gives one more, empty line.
// Beyond the callers' limits, the text is cut to its first 253 characters and
// each line to its first 74, so every box still fits the screen.
MessageLines SplitMessageLines(std::string_view text);

// The length of the longest line.
std::size_t LongestLine(const MessageLines& lines);

// What tells the message window and the question box apart.
struct LinesBoxStyle {
  std::int16_t attr = 0;     // frame, inside and lines
  bool even_width = false;   // width rounded up to even: the box centres between columns 39 and 40
  int rows_below_lines = 0;  // blank rows between the last line and the bottom border
};

// Lays out the text's lines in a double-framed window on the 80 columns,
// whatever the screen's width: at least 23 characters wide inside plus one
// blank on each side, its top row `row` (taken as 1 outside 1 to 22) moved
// up so that the bottom border lies on row 23 at the latest. Opens it on the
// window stack, left open for the caller, and writes each line centred in
// it. When the stack refuses the window, the lines are still written where
// they would have gone.
void OpenLinesBox(std::int16_t row, std::string_view text, const LinesBoxStyle& style);

}  // namespace dbdel
