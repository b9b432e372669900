// The message window and its wait for Esc.
#include "screen/message_window.h"

#include "pc/bios_keys.h"
#include "pc/console.h"
#include "screen/message_lines.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace dbdel {
namespace {

constexpr std::int16_t kMessageAttr = 0x1F;  // bright white on blue
constexpr std::uint8_t kEscCharacter = keys::CharacterOf(keys::kEsc);
constexpr std::string_view kPrompt = " Press <Esc> to continue ";

}  // namespace

void ShowMessage(std::int16_t row, std::string_view text) {
  OpenLinesBox(row, text, {kMessageAttr, false, 1});  // one blank row above the prompt's border
  WaitForEsc();
  CloseWindow();
}

void WaitForEsc() {
  const WindowRecord& top = TopWindow();
  WriteCentred(top.BottomRow, top.LeftCol, top.RightCol, -1, kPrompt);
  std::uint8_t key = 0;
  do {
    key = ConsoleReadKey();
  } while (ConsoleKeyPressed() || key != kEscCharacter);
}

}  // namespace dbdel
