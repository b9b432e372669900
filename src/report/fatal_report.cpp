// The fatal error report: the tone, the report file, the box, the key wait,
// the hook and the end of the program.
#include "report/fatal_report.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "records/record_file.h"
#include "text/frame_sets.h"
#include "text/hex_text.h"

namespace dbdel {
namespace {

inline constexpr std::string_view kBoxTitle = "Zazer Eruzav Error";
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::size_t kMaxTitleLength = 255;
inline constexpr int kBeepHz = 220;
inline constexpr int kBeepMs = 200;
inline constexpr std::uint8_t kReportWidth = 70;
inline constexpr std::uint8_t kReportHeight = 5;
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kBlack = 0;

// Appends the pieces and a CR LF. Each piece is appended on its own: joining
// temporaries with + draws a false overlap report from g++ 12 at -O3.
template <typename... Pieces>
void AppendLine(std::string& out, const Pieces&... pieces) {
  (out.append(std::string_view(pieces)), ...);
  out.append(kLineEnd);
}

// The code location of the last runtime fault the program went on after. This
// program records none (it has no runtime fault trap), so it is always 0000:0000.
struct FaultAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
FaultAddress RecordedFaultAddress() { return {}; }

std::int16_t Wrap16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

void PutAt(int col, int row, std::string_view text) {
  ConsoleGotoXY(col, row);
  ConsoleWrite(text);
}

// One character of the frame, as text.
std::string FrameCharText(const FrameSet& frame, FramePart part) { return std::string(1, FrameChar(frame, part)); }

// A corner and the edge after it, `length` characters long. Appended, not
// joined with +, which draws a false overlap report from g++ 12 at -O3.
std::string CornerAndRule(const FrameSet& frame, FramePart corner, std::size_t length, FramePart edge) {
  std::string line(1, FrameChar(frame, corner));
  line.append(length, FrameChar(frame, edge));
  return line;
}

struct HookState {
  FatalHook hook;
  bool active = false;
  RecordFileResult reported;  // the failure of the report, once one began
};

HookState& Hook() { return SessionOwned<HookState>(); }

}  // namespace

FatalHook& FatalErrorHook() { return Hook().hook; }

bool FatalReportActive() { return Hook().active; }

std::string ErrorLine(std::uint16_t code) { return std::to_string(code) + std::string(kDetailText); }

const RecordFileResult& ReportedFailure() { return Hook().reported; }

void FatalError(const RecordFileFailure& failure) {
  // A fatal error raised from within the hook ends the run without a second report.
  if (Hook().active) EndProgram(0);
  Hook().reported = failure;
  ErrorBeep();
  const bool written = WriteErrorReport(failure, kDetailText);
  const std::string footer = written ? "See " + std::string(kErrorFileName) + " for more information"
                                     : "Could not create error file " + std::string(kErrorFileName);

  ReportBox box;
  MakeReportBox(box, kBoxTitle, CentreBox(kReportWidth, kReportHeight), kWhite, kBlack, kWhite, true);
  PutAt(2, 2, ErrorLine(failure.code));
  PutAt(CentreOffset(static_cast<std::int16_t>(footer.size()), 1,
                     static_cast<std::int16_t>(box.Inner.Right - box.Inner.Left)),
        4, footer);
  ConsoleReadKey();

  ConsoleSetWindow(1, 1, 80, 25);
  ConsoleGotoXY(1, 24);
  ConsoleLowVideo();
  ConsoleClearEol();
  if (Hook().hook) {
    Hook().active = true;
    Hook().hook();
  }
  EndProgram(0);
}

bool WriteErrorReport(const RecordFileFailure& failure, std::string_view detail) {
  // Creation never follows a symbolic link, so the fixed name cannot send
  // the report into another file.
  std::uint16_t handle = 0;
  if (DosCreate(kErrorFileName, handle) != kDosOk) return false;

  const DosTime time = DosGetTime();
  const DosDate date = DosGetDate();
  const FaultAddress fault = RecordedFaultAddress();
  std::string report;
  AppendLine(report, "Zazer Eruzav Fatal Error generated at  ", std::to_string(time.hour), ":",
             std::to_string(time.minute), ":", std::to_string(time.second), " ", std::to_string(date.month), "/",
             std::to_string(date.day), "/", std::to_string(date.year));
  AppendLine(report);
  AppendLine(report, "Error ", std::to_string(failure.code), detail);
  AppendLine(report);
  AppendLine(report, "Address: ", HexWord(fault.segment), ":", HexWord(fault.offset));
  if (!failure.name.empty()) {
    AppendLine(report, "File: ", failure.name);
    AppendLine(report, "Record: ", std::to_string(failure.record));
  }

  // Whether the lines reach the disk is not examined: the creation alone decides.
  std::uint16_t transferred = 0;
  DosWrite(handle, {reinterpret_cast<const std::uint8_t*>(report.data()), report.size()}, transferred);
  DosClose(handle);
  return true;
}

void ErrorBeep() {
  ConsoleSound(kBeepHz);
  ConsoleDelay(kBeepMs);
  ConsoleNoSound();
}

std::int16_t CentreOffset(std::int16_t size, std::int16_t low, std::int16_t high) {
  const std::int16_t span = Wrap16(high - low + 1);
  return Wrap16(span / 2 - size / 2);
}

BoxRect CentreBox(std::uint8_t width, std::uint8_t height) {
  BoxRect rect;
  rect.Left = static_cast<std::uint8_t>(CentreOffset(width, 1, 80));
  rect.Right = static_cast<std::uint8_t>(rect.Left + width);
  rect.Top = static_cast<std::uint8_t>(CentreOffset(height, 1, 25) + 8);
  rect.Bottom = static_cast<std::uint8_t>(rect.Top + height);
  return rect;
}

void MakeReportBox(ReportBox& box, std::string_view title, BoxRect rect, std::uint8_t text_colour,
                   std::uint8_t back_colour, std::uint8_t frame_colour, bool show) {
  box = ReportBox{};
  box.Outer = rect;
  box.Inner = rect;
  if (frame_colour != back_colour) {
    box.Inner.Left = static_cast<std::uint8_t>(box.Inner.Left + 2);
    box.Inner.Right = static_cast<std::uint8_t>(box.Inner.Right - 2);
    box.Inner.Top = static_cast<std::uint8_t>(box.Inner.Top + 1);
    if (box.Inner.Top + 1 < box.Inner.Bottom) box.Inner.Bottom = static_cast<std::uint8_t>(box.Inner.Bottom - 1);
  }
  box.TextColour = text_colour;
  box.BackColour = back_colour;
  box.FrameColour = frame_colour;
  box.Title = std::string(title.substr(0, std::min(title.size(), kMaxTitleLength)));
  if (show) ShowReportBox(box);
}

void ShowReportBox(const ReportBox& box) {
  DrawReportBox(box);
  ConsoleSetWindow(box.Inner.Left, box.Inner.Top, box.Inner.Right, box.Inner.Bottom);
  ConsoleGotoXY(1, 1);
}

void DrawReportBox(const ReportBox& box) {
  const BoxRect& r = box.Outer;
  ConsoleSetWindow(r.Left, r.Top, r.Right, r.Bottom);
  ConsoleTextBackground(box.BackColour);
  ConsoleClearScreen();
  ConsoleTextColor(box.FrameColour);
  if (box.FrameColour != box.BackColour) {
    ConsoleSetWindow(1, 1, 80, 25);
    const FrameSet& frame = kFrameSets[kDoubleFrameStyle - 1];
    const std::size_t rule = r.Right > r.Left + 1 ? r.Right - r.Left - 1u : 0u;
    PutAt(r.Left, r.Top, CornerAndRule(frame, FramePart::kTopLeft, rule, FramePart::kTop));
    PutAt(r.Right, r.Top, FrameCharText(frame, FramePart::kTopRight));
    for (int row = r.Top + 1; row <= r.Bottom - 1; ++row) PutAt(r.Right, row, FrameCharText(frame, FramePart::kRight));
    PutAt(r.Left, r.Bottom, CornerAndRule(frame, FramePart::kBottomLeft, rule, FramePart::kBottom));
    PutAt(r.Right, r.Bottom, FrameCharText(frame, FramePart::kBottomRight));
    for (int row = r.Bottom - 1; row >= r.Top + 1; --row) PutAt(r.Left, row, FrameCharText(frame, FramePart::kLeft));

    ConsoleSetWindow(r.Left, r.Top, r.Right, r.Bottom);
    ConsoleGotoXY(CentreOffset(static_cast<std::int16_t>(box.Title.size() + 2), r.Left, r.Right), 1);
    ConsoleTextColor(kWhite);
    ConsoleWrite(" " + box.Title + " ");
  }
  ConsoleTextColor(box.TextColour);
  ConsoleTextBackground(box.BackColour);
}

}  // namespace dbdel
