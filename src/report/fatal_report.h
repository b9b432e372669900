// The fatal error report of a record-file failure: a tone, the report file
// REDAZAV.ERR, a framed box near the bottom of the screen, a key, the
// application's hook, and the end of the program with exit status 0. It is
// how the interactive run answers a failure that the record-file layer and
// the list core hand back; the report file and the error line serve any
// other caller too.
//
// The box is drawn through the console's text window, not the window stack:
// it goes over whatever the screen shows and stays there at the end. Screen
// coordinates are 1-based, column first, on the 80 x 25 text screen; colour
// numbers are those of the PC text attribute (0 black, 7 light grey, 15 white).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/record_file.h"

namespace dbdel {

inline constexpr std::string_view kErrorFileName = "REDAZAV.ERR";

// A rectangle of screen cells, inclusive.
struct BoxRect {
  std::uint8_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const BoxRect&) const = default;
};

// One framed box: its rectangle, the text area inside the frame, its colours and title.
struct ReportBox {
  BoxRect Outer;
  BoxRect Inner;
  std::uint8_t TextColour = 0;
  std::uint8_t BackColour = 0;
  std::uint8_t FrameColour = 0;
  std::string Title;  // at most 255 characters
};

using FatalHook = std::function<void()>;

// The hook the report calls before the end; empty unless the application
// installs one (this one does not). Each session starts without one.
FatalHook& FatalErrorHook();
// True once the report has begun calling the hook: a failure raised from
// within the hook then ends the program at once.
bool FatalReportActive();

// What follows the error number in the box and the report file.
inline constexpr std::string_view kDetailText = ": Run REZorev without the /E- option for debugging info.";

// Reports the failure (its code, the file name and record) and ends the program.
[[noreturn]] void FatalError(const RecordFileFailure& failure);
// The box's error line, which the report file repeats after "Error ": the
// code and the detail text ("100: Run REZorev without ...").
std::string ErrorLine(std::uint16_t code);
// The failure this session's fatal report was made for, if it made one.
const RecordFileResult& ReportedFailure();
// Replaces REDAZAV.ERR with the report's lines for the failure; returns
// whether it could be created.
bool WriteErrorReport(const RecordFileFailure& failure, std::string_view detail);
// Sounds 220 Hz for 200 ms.
void ErrorBeep();
// Returns (high - low + 1) div 2 - size div 2 in 16-bit arithmetic: a 1-based
// position that centres size cells in the span from low to high. Each half is
// rounded towards zero on its own, so it is not the screens' rule
// (HalfSurplusDown): it starts one cell left of that rule's start, except for
// an odd size in an even span, where the two agree.
std::int16_t CentreOffset(std::int16_t size, std::int16_t low, std::int16_t high);
// Returns a box of width + 1 columns and height + 1 rows, centred across the
// screen and 8 rows below the vertical centre.
BoxRect CentreBox(std::uint8_t width, std::uint8_t height);
// Fills in box (the text area inside the frame when the frame shows) and
// shows it when show is true.
void MakeReportBox(ReportBox& box, std::string_view title, BoxRect rect, std::uint8_t text_colour,
                   std::uint8_t back_colour, std::uint8_t frame_colour, bool show);
// Draws the box and leaves the console window set to its text area, cursor at its top-left.
void ShowReportBox(const ReportBox& box);
// Clears the box's rectangle and draws its frame and title; leaves the box's colours set.
void DrawReportBox(const ReportBox& box);

}  // namespace dbdel
