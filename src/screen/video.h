// The lowest screen layer: what the video adapter is (found once at start-up)
// and direct writes into the cells of the text screen, plus the hardware
// cursor.
//
// Rows and columns are 1-based, row first. A cell is two bytes, character
// (code page 437) then attribute; the screen is page 0 of the video segment,
// row after row, with the column count the BIOS keeps at 0040:004Ah. The
// writers do not clip to the screen and never move the cursor; a run that
// passes the last column goes on in the next row, and whatever would fall
// outside the video segment is cut off. An attribute argument is 16-bit
// signed: its low byte is written, a negative value means "characters only"
// (or, for SetBoxAttribute, "nothing").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dbdel {

struct VideoState {
  std::uint16_t VideoSegment = 0;  // B000h in mode 7, else B800h
  bool SnowCheck = false;          // video memory must be timed to the retrace
  std::int8_t DisplayCode = 0;     // 1 mono, 2 colour, 4/5 EGA, 7 and up VGA-class
  std::uint8_t ScreenRows = 0;     // 25, or the BIOS row count on EGA-class displays
  std::uint8_t ScreenColumns = 0;  // 0040:004Ah at start-up
};

// The adapter as InitVideo found it in this session; all zero before.
const VideoState& Video();

// Detects the adapter through the BIOS and fills Video().
void InitVideo();

// Writes the text's characters into consecutive cells from (row, col) on.
void WriteAt(std::uint8_t row, std::uint8_t col, std::int16_t attr, std::string_view text);
// Writes the text on the row centred between left_col and right_col,
// an odd surplus of blanks falling on the right.
void WriteCentred(std::uint8_t row, std::uint8_t left_col, std::uint8_t right_col, std::int16_t attr,
                  std::string_view text);

// Fills the rows x cols rectangle whose top-left cell is (row, col) with ch.
void FillBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::int16_t attr, char ch);
// Rewrites the rectangle's attribute bytes only.
void SetBoxAttribute(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::int16_t attr);
// Copies the rectangle's cells, row after row, into the buffer (rows x cols x
// 2 bytes), and back. A shorter buffer takes or gives only what it holds.
void SaveBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::span<std::uint8_t> buffer);
void RestoreBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols,
                std::span<const std::uint8_t> buffer);

// The hardware cursor of the active display page.
void SetCursorPos(std::uint8_t row, std::uint8_t col);
void HideCursor();  // keeps the shape, so ShowCursor brings it back
void ShowCursor();
std::uint8_t CursorRow();
std::uint8_t CursorCol();

}  // namespace dbdel
