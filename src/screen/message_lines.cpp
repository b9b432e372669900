// Splitting a message text into box lines.
#include "screen/message_lines.h"

#include <algorithm>

namespace dbdel {

MessageLines SplitMessageLines(std::string_view text) {
  std::string working(text.substr(0, kMaxMessageText));
  working += "  ";
  MessageLines result;
  std::size_t i = 0;
  std::string_view rest = working;
  while (!rest.empty()) {
    i = std::min(i + 1, kMaxMessageLines);
    const std::size_t end = rest.find("  ");
    std::string& line = result.Lines[i - 1];
    if (end == std::string_view::npos) {
      line.clear();  // only a single blank is left
      rest = {};
    } else {
      line = std::string(rest.substr(0, std::min(end, kMaxMessageLine)));
      rest.remove_prefix(end + 2);
    }
  }
  result.Count = i;
  return result;
}

std::size_t LongestLine(const MessageLines& lines) {
  std::size_t longest = 0;
  for (std::size_t k = 0; k < lines.Count; ++k) longest = std::max(longest, lines.Lines[k].size());
  return longest;
}

}  // namespace dbdel
