// The message window and its wait for Esc.
#include "screen/message_window.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/message_lines.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace dbdel {
namespace {

constexpr std::int16_t kMessageAttr = 0x1F;  // bright white on blue
constexpr std::uint8_t kDoubleFrame = 3;
constexpr std::size_t kNarrowestLine = 23;   // so that the prompt fits the border
constexpr int kLayoutColumns = 80;
constexpr std::uint8_t kEsc = 27;
constexpr std::string_view kPrompt = " Press <Esc> to continue ";

}  // namespace

void ShowMessage(std::int16_t row, std::string_view text) {
  if (row > 22 || row < 1) row = 1;
  const MessageLines lines = SplitMessageLines(text);
  const int longest = static_cast<int>(std::max(LongestLine(lines), kNarrowestLine));
  const int width = longest + 4;
  const int column = (kLayoutColumns - width) / 2;
  const int height = static_cast<int>(lines.Count) + 3;
  if (row + height >= 25) row = static_cast<std::int16_t>(24 - height);

  OpenWindow(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(height),
             static_cast<std::uint8_t>(width), kMessageAttr, kMessageAttr, kDoubleFrame);
  const auto centre = static_cast<std::uint8_t>(width / 2 + column);
  for (std::size_t k = 1; k <= lines.Count; ++k) {
    WriteCentred(static_cast<std::uint8_t>(row + static_cast<int>(k)), centre, centre, kMessageAttr,
                 lines.Lines[k - 1]);
  }
  WaitForEsc();
  CloseWindow();
}

void WaitForEsc() {
  const WindowRecord& top = TopWindow();
  WriteCentred(top.BottomRow, top.LeftCol, top.RightCol, -1, kPrompt);
  std::uint8_t key = 0;
  do {
    key = ConsoleReadKey();
  } while (ConsoleKeyPressed() || key != kEsc);
}

}  // namespace dbdel
