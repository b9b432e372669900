// The window stack and its error box.
//
// The stack is an array of 31 records that the running session keeps; the
// top one (entry count) is the current window. Each open window owns its
// saved cells as a heap block, so the heap budget sees them and "no room" can
// happen. The error box keeps the cells under it in a buffer of its own and
// touches neither stack nor heap.
#include "screen/window_stack.h"

#include <string>
#include <string_view>
#include <utility>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "screen/video.h"
#include "text/frame_sets.h"
#include "text/text_helpers.h"

namespace dbdel {

namespace {

constexpr std::uint8_t kErrorNoHeap = 1;
constexpr std::uint8_t kErrorTooMany = 2;
constexpr std::uint8_t kErrorFixed = 3;
constexpr std::size_t kLongestError = 40;
constexpr std::uint8_t kErrorBoxRow = 12;
constexpr std::uint8_t kErrorBoxRows = 3;
constexpr std::int16_t kErrorBoxAttr = 0xF0;  // black on white, blinking
constexpr int kErrorToneHz = 100;
constexpr int kErrorToneMs = 30;

struct WindowStack {
  // The whole screen alone and fixed from the start: the missing CONTROL's
  // message comes before InitWindows, and when its window is refused, its
  // close must be refused too instead of taking the count below 0.
  WindowStack() { entries[0].Fixed = true; }
  std::array<WindowRecord, kMaxWindows + 1> entries;
  std::uint8_t count = 0;
};

// The session's stack: the saved cells go with the session that counted them.
WindowStack& Stack() { return SessionOwned<WindowStack>(); }

WindowRecord& Current() {
  WindowStack& stack = Stack();
  return stack.entries[stack.count];
}

std::string_view ErrorText(std::uint8_t code) {
  switch (code) {
    case kErrorNoHeap: return "Not enough Heap space!";
    case kErrorTooMany: return "Too many Windows!";
    case kErrorFixed: return "Fixed/Perm Mode!";
    default: return "";
  }
}

}  // namespace

void InitWindows(std::int16_t attr, bool clear) {
  ConsoleSetCheckSnow(Video().SnowCheck);
  Stack() = WindowStack{};
  WindowRecord& screen = Current();
  screen.Height = Video().ScreenRows;
  screen.Width = Video().ScreenColumns;
  screen.BottomRow = Video().ScreenRows;
  screen.RightCol = Video().ScreenColumns;
  screen.FillAttr = attr;
  screen.FrameAttr = attr;
  screen.Fixed = true;
  ActivateTopWindow();
  if (clear) FillBox(1, 1, Video().ScreenRows, Video().ScreenColumns, attr, ' ');
}

void ActivateTopWindow() {
  const WindowRecord& top = Current();
  ConsoleSetTextAttr(static_cast<std::uint8_t>(top.FillAttr & 0xFF));
  if (PeekByte(kBiosDataSegment, kBdaActivePage) == 0) {
    if (top.FrameStyle == 0) {
      ConsoleSetWindow(top.LeftCol, top.TopRow, top.RightCol, top.BottomRow);
    } else {
      ConsoleSetWindow(top.LeftCol + 1, top.TopRow + 1, top.RightCol - 1, top.BottomRow - 1);
    }
  }
  SetCursorPos(top.CursorRow, top.CursorCol);
}

void OpenWindow(std::uint8_t row, std::uint8_t col, std::uint8_t height, std::uint8_t width, std::int16_t fill_attr,
                std::int16_t frame_attr, std::uint8_t frame_style) {
  WindowStack& stack = Stack();
  if (stack.count == kMaxWindows) {
    WindowErrorBox(kErrorTooMany);
    return;
  }
  // The record keeps the size in 16 bits; a window too big for that could
  // not give back all it covered, so it is refused like one that does not fit.
  const std::uint32_t size = std::uint32_t{width} * height * 2;
  if (size > 0xFFFF) {
    WindowErrorBox(kErrorNoHeap);
    return;
  }
  if (!HeapHasRoom(static_cast<std::uint16_t>(size))) return;
  std::optional<HeapBlock> cells = HeapBlock::Allocate(size);
  if (!cells) {
    WindowErrorBox(kErrorNoHeap);
    return;
  }

  Current().CursorRow = CursorRow();
  Current().CursorCol = CursorCol();
  ++stack.count;
  WindowRecord& window = Current();
  window = WindowRecord{};
  window.TopRow = row;
  window.LeftCol = col;
  window.Height = height;
  window.Width = width;
  window.BottomRow = static_cast<std::uint8_t>(row + height - 1);
  window.RightCol = static_cast<std::uint8_t>(col + width - 1);
  window.FillAttr = fill_attr;
  window.FrameAttr = frame_attr;
  window.FrameStyle = frame_style;
  const std::uint8_t inset = frame_style == 0 ? 0 : 1;
  window.CursorRow = static_cast<std::uint8_t>(row + inset);
  window.CursorCol = static_cast<std::uint8_t>(col + inset);
  window.SavedLeftCol = col;
  window.SavedWidth = width;
  window.SavedHeight = height;
  window.SavedSize = static_cast<std::uint16_t>(size);
  window.SavedCells = std::move(*cells);
  SaveBox(row, col, height, width, window.SavedCells.bytes());
  DrawBox(row, col, height, width, fill_attr, frame_attr, frame_style);
  ActivateTopWindow();
}

void CloseWindow() {
  WindowRecord& window = Current();
  if (window.Fixed) {
    WindowErrorBox(kErrorFixed);
    return;
  }
  RestoreBox(window.TopRow, window.SavedLeftCol, window.SavedHeight, window.SavedWidth, window.SavedCells.bytes());
  window = WindowRecord{};  // frees the saved cells
  --Stack().count;
  ActivateTopWindow();
}

void DrawBox(std::uint8_t row, std::uint8_t col, std::uint8_t height, std::uint8_t width, std::int16_t fill_attr,
             std::int16_t frame_attr, std::uint8_t frame_style) {
  if (height < 2 || width < 2) return;
  if (frame_style == 0) {
    FillBox(row, col, height, width, fill_attr, ' ');
    return;
  }
  const auto bottom = static_cast<std::uint8_t>(row + height - 1);
  const auto right = static_cast<std::uint8_t>(col + width - 1);
  const auto inner_rows = static_cast<std::uint8_t>(height - 2);
  const auto inner_cols = static_cast<std::uint8_t>(width - 2);
  if (frame_style <= kFrameStyleCount) {
    const FrameSet& f = kFrameSets[frame_style - 1u];
    WriteAt(row, col, frame_attr, std::string(1, FrameChar(f, FramePart::kTopLeft)));
    FillBox(row, static_cast<std::uint8_t>(col + 1), 1, inner_cols, frame_attr, FrameChar(f, FramePart::kTop));
    WriteAt(row, right, frame_attr, std::string(1, FrameChar(f, FramePart::kTopRight)));
    FillBox(static_cast<std::uint8_t>(row + 1), col, inner_rows, 1, frame_attr, FrameChar(f, FramePart::kLeft));
    FillBox(static_cast<std::uint8_t>(row + 1), right, inner_rows, 1, frame_attr, FrameChar(f, FramePart::kRight));
    WriteAt(bottom, col, frame_attr, std::string(1, FrameChar(f, FramePart::kBottomLeft)));
    FillBox(bottom, static_cast<std::uint8_t>(col + 1), 1, inner_cols, frame_attr, FrameChar(f, FramePart::kBottom));
    WriteAt(bottom, right, frame_attr, std::string(1, FrameChar(f, FramePart::kBottomRight)));
  }
  FillBox(static_cast<std::uint8_t>(row + 1), static_cast<std::uint8_t>(col + 1), inner_rows, inner_cols, fill_attr,
          ' ');
}

bool HeapHasRoom(std::uint16_t size) {
  if (size > HeapMaxAvail()) {
    WindowErrorBox(kErrorNoHeap);
    return false;
  }
  return true;
}

void WindowErrorBox(std::uint8_t code) {
  const std::string_view message = ErrorText(code);
  const auto width = static_cast<std::uint8_t>(message.size() + 16);
  const auto left = static_cast<std::uint8_t>(1 + HalfSurplusDown(Video().ScreenColumns, width));
  std::array<std::uint8_t, kErrorBoxRows*(kLongestError + 16) * 2> under{};
  SaveBox(kErrorBoxRow, left, kErrorBoxRows, width, under);
  FillBox(kErrorBoxRow, left, kErrorBoxRows, width, kErrorBoxAttr, ' ');
  WriteCentred(kErrorBoxRow + 1, 1, Video().ScreenColumns, -1, std::string(message) + " Press a key");
  ConsoleSound(kErrorToneHz);
  ConsoleDelay(kErrorToneMs);
  ConsoleNoSound();
  while (ConsoleReadKey() == 0) {
  }
  RestoreBox(kErrorBoxRow, left, kErrorBoxRows, width, under);
}

std::uint8_t WindowCount() { return Stack().count; }
const WindowRecord& TopWindow() { return Current(); }

}  // namespace dbdel
