// The text console: an output window, a text attribute and a cursor over the
// displayed page, as a program's runtime gives them. Coordinates are 1-based;
// window corners and cursor positions take the column first. The cursor is
// the BIOS cursor of page 0; the console writes straight into video memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbdel {

struct ConsoleRect {
  int left = 1, top = 1, right = 80, bottom = 25;  // screen columns and rows, inclusive
  bool operator==(const ConsoleRect&) const = default;
};

// Sets the output window by its corners; a rectangle that does not fit the
// screen is ignored. The cursor goes to the window's top-left cell.
void ConsoleSetWindow(int left, int top, int right, int bottom);
ConsoleRect ConsoleWindow();
// Fills the window with blanks in the text attribute; cursor to its top-left.
void ConsoleClearScreen();
// Blanks from the cursor to the window's right edge; the cursor stays.
void ConsoleClearEol();
// Moves the cursor, window-relative; ignored when outside the window.
void ConsoleGotoXY(int col, int row);
int ConsoleWhereX();  // window-relative column
int ConsoleWhereY();  // window-relative row

// The text attribute and its three setters.
std::uint8_t ConsoleTextAttr();
void ConsoleSetTextAttr(std::uint8_t attr);
void ConsoleTextColor(int colour);       // bits 0-3 := colour & 0Fh; bit 7 := colour >= 16
void ConsoleTextBackground(int colour);  // bits 4-6 := colour & 7
void ConsoleLowVideo();                  // clears bit 3

// Writes text at the cursor in the text attribute; CR, LF, BS and BEL act as
// controls; at the window's right edge it wraps, at its bottom it scrolls.
void ConsoleWrite(std::string_view text);
// Reads one key: a character, or 0 and then the scan code of an extended key.
std::uint8_t ConsoleReadKey();
bool ConsoleKeyPressed();

void ConsoleSetCheckSnow(bool on);
bool ConsoleCheckSnow();

void ConsoleSound(int hz);
void ConsoleNoSound();
void ConsoleDelay(int ms);

// Resets the console for a new session: whole screen, attribute 07h.
void ResetConsole();

}  // namespace dbdel
