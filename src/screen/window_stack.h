// The window stack: framed windows opened over the screen and closed again,
// each giving back the cells it covered and the cursor it found.
//
// Entry 0 is the whole screen and cannot be closed; entries 1 to 30 are the
// windows open, the last one on top. The top window is the console's output
// area: its text attribute is the window's fill attribute, its output window
// the window's inside, and the cursor starts in the inside's first cell.
// Positions are 1-based screen rows and columns, row first. The stack reports
// its own failures in a small error box, waits for a key, and carries on.
#pragma once

#include <array>
#include <cstdint>

#include "pc/heap.h"
#include "text/frame_sets.h"

namespace dbdel {

inline constexpr std::uint8_t kMaxWindows = 30;

struct WindowRecord {
  std::uint8_t TopRow = 1;
  std::uint8_t LeftCol = 1;
  std::uint8_t Height = 0;
  std::uint8_t Width = 0;
  std::uint8_t BottomRow = 0;
  std::uint8_t RightCol = 0;
  std::int16_t FillAttr = 0;  // also the console attribute while on top
  std::int16_t FrameAttr = 0;
  std::uint8_t FrameStyle = 0;
  std::uint8_t CursorRow = 1;  // where the cursor goes when this window is on top again
  std::uint8_t CursorCol = 1;
  bool Fixed = false;  // the whole screen only
  std::uint8_t SavedLeftCol = 1;
  std::uint8_t SavedWidth = 0;
  std::uint8_t SavedHeight = 0;
  std::uint16_t SavedSize = 0;  // bytes: SavedWidth x SavedHeight x 2
  HeapBlock SavedCells;         // the covered cells, counted against the heap
};

// Resets the stack to the whole screen in attr; with clear, blanks the screen.
void InitWindows(std::int16_t attr, bool clear);
// Saves what the window covers, draws it and makes it the output area; when
// 30 are open or the heap lacks room, shows the error box and opens nothing.
void OpenWindow(std::uint8_t row, std::uint8_t col, std::uint8_t height, std::uint8_t width, std::int16_t fill_attr,
                std::int16_t frame_attr, std::uint8_t frame_style);
// Gives back the top window's cells and makes the window below the output
// area, the cursor where it was; with none open, shows the error box.
void CloseWindow();
// Draws a frame of the style and a blank inside. Style 0 blanks the whole
// rectangle; a style above 14 draws only the inside and leaves the frame's
// cells as they are. Boxes lower or narrower than 2 cells are not drawn.
void DrawBox(std::uint8_t row, std::uint8_t col, std::uint8_t height, std::uint8_t width, std::int16_t fill_attr,
             std::int16_t frame_attr, std::uint8_t frame_style);
// Makes the top window the console's output area and puts the cursor back.
void ActivateTopWindow();
// True when the heap's largest free block holds size bytes; else shows error box 1.
bool HeapHasRoom(std::uint16_t size);
// Shows error 1 ("Not enough Heap space!"), 2 ("Too many Windows!") or 3
// ("Fixed/Perm Mode!") on rows 12 to 14, sounds a tone, waits for a key and
// gives back the cells under the box.
void WindowErrorBox(std::uint8_t code);

// The number of windows open (0 to 30) and the top record (the whole screen when none).
std::uint8_t WindowCount();
const WindowRecord& TopWindow();

}  // namespace dbdel
