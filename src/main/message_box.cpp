// The question box and the yes/no question.
#include "main/message_box.h"

#include <algorithm>

#include "input/line_editor.h"
#include "screen/message_lines.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"

namespace dbdel {
namespace {

constexpr std::uint8_t kDoubleFrame = 3;
constexpr std::size_t kNarrowestLine = 23;
constexpr int kLayoutColumns = 80;
constexpr std::uint8_t kCentreColumn = 40;

}  // namespace

void MessageBox(std::int16_t row, std::string_view text) {
  if (row < 1 || row > 22) row = 1;
  const MessageLines lines = SplitMessageLines(text);
  std::size_t longest = std::max(LongestLine(lines), kNarrowestLine);
  if (longest % 2 != 0) ++longest;  // an even width centres the box between columns 39 and 40
  const int width = static_cast<int>(longest) + 4;
  const int column = (kLayoutColumns - width) / 2;
  const int height = static_cast<int>(lines.Count) + 2;
  if (row + height > 24) row = static_cast<std::int16_t>(24 - height);

  OpenWindow(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(height),
             static_cast<std::uint8_t>(width), NormalAttr, NormalAttr, kDoubleFrame);
  for (std::size_t k = 1; k <= lines.Count; ++k) {
    WriteCentred(static_cast<std::uint8_t>(row + static_cast<int>(k)), kCentreColumn, kCentreColumn, NormalAttr,
                 lines.Lines[k - 1]);
  }
}

std::string AskYesNo(std::int16_t row, std::string_view question, std::int16_t answer_row, std::int16_t answer_col) {
  MessageBox(row, question);
  std::string answer;
  InputLine("YN", answer, NormalAttr, answer_row, answer_col, 1, Options({UpperCase, AutoEnter}));
  CloseWindow();
  return answer;
}

}  // namespace dbdel
