// Splitting a message text into box lines, and the box that shows them.
#include "screen/message_lines.h"

#include <algorithm>

#include "screen/video.h"
#include "screen/window_stack.h"
#include "text/text_helpers.h"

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

namespace {

constexpr std::size_t kNarrowestLine = 23;  // so that the message window's prompt fits its border
constexpr int kLayoutColumns = 80;
constexpr std::int16_t kTopRowLimit = 22;
constexpr int kBelowBottomRow = 24;  // the first row a box never reaches

}  // namespace

void OpenLinesBox(std::int16_t row, std::string_view text, const LinesBoxStyle& style) {
  if (row < 1 || row > kTopRowLimit) row = 1;
  const MessageLines lines = SplitMessageLines(text);
  std::size_t longest = std::max(LongestLine(lines), kNarrowestLine);
  if (style.even_width && longest % 2 != 0) ++longest;
  const int width = static_cast<int>(longest) + 4;
  // The margin itself is the column: the box sits one column left of the
  // centre (36 columns wide, it starts in column 22).
  const int column = HalfSurplusDown(kLayoutColumns, width);
  const int height = static_cast<int>(lines.Count) + 2 + style.rows_below_lines;
  if (row + height > kBelowBottomRow) row = static_cast<std::int16_t>(kBelowBottomRow - height);

  OpenWindow(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(height),
             static_cast<std::uint8_t>(width), style.attr, style.attr, kDoubleFrameStyle);
  // An odd width puts the extra column on the right of the centre.
  const auto centre = static_cast<std::uint8_t>(width / 2 + column);
  for (std::size_t k = 1; k <= lines.Count; ++k) {
    WriteCentred(static_cast<std::uint8_t>(row + static_cast<int>(k)), centre, centre, style.attr, lines.Lines[k - 1]);
  }
}

}  // namespace dbdel
