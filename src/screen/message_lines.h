// Splitting a message text into the lines of a box: two blanks in a row end
// a line. Shared by the message window and the question box.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace dbdel
