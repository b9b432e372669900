// Video adapter detection and the direct screen writers.
//
// The detection asks the BIOS in a fixed order (machine model, video mode,
// the display services a PC may or may not have) and keeps the answer in one
// VideoState. The writers reach video memory through ScreenCells, which
// names the segment and the row width the screen uses and leaves the offset
// and the cut at the segment's ends to the PC's VideoCells. This PC has no
// retrace signal to wait for, so runs are copied as blocks whether the snow
// check is on or not; the flag is still detected and kept, and the window
// stack hands it to the console.
#include "screen/video.h"

#include <algorithm>

#include "pc/bios.h"
#include "pc/cell_layout.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "text/text_helpers.h"

namespace dbdel {
namespace {

constexpr std::uint8_t kModelPcjr = 0xFD;
constexpr std::uint8_t kModelConvertible = 0xF9;
constexpr std::uint8_t kMonoMode = 7;
constexpr std::uint16_t kLcdDisplay = 0x5140;
constexpr std::int8_t kDisplayMono = 1;
constexpr std::int8_t kDisplayColour = 2;
constexpr std::int8_t kDisplayEga = 4;
constexpr std::int8_t kDisplayVgaClass = 7;
constexpr std::uint8_t kEgaNotActive = 0x08;  // bit 3 of 0040:0087h

// Kept by the running session, so that each run starts undetected.
VideoState& State() { return SessionOwned<VideoState>(); }

std::uint8_t ModelByte() {
  Registers r;
  r.ax = 0xC000;
  SystemInterrupt(r);
  if (!r.carry) return PeekByte(r.es, static_cast<std::uint16_t>(r.bx + 2));
  return PeekByte(kRomSegment, kRomModelByte);
}

// The convertible's own display: true when it is the liquid-crystal one.
bool ConvertibleHasLcd() {
  Registers r;
  r.ax = 0x1500;
  VideoInterrupt(r);
  return PeekWord(r.es, r.di) == kLcdDisplay;
}

// A display configuration table whose byte 2 is not FFh means no snow.
bool DisplayConfigSaysNoSnow() {
  Registers r;
  r.ax = 0x3000;
  VideoInterrupt(r);
  if (r.cx == 0 && r.dx == 0) return false;
  return PeekByte(r.cx, static_cast<std::uint16_t>(r.dx + 2)) != 0xFF;
}

void SwitchOnCursorEmulation() {
  Registers r;
  r.ax = 0x1200;
  r.bx = 0x0034;
  VideoInterrupt(r);
}

// The EGA- and VGA-class adapters, asked about when neither the convertible's
// display nor a display configuration table has settled the snow check: the
// display combination service first, then the EGA information call.
void DetectEgaOrVga(VideoState& state) {
  Registers r;
  r.ax = 0x1A00;
  VideoInterrupt(r);
  const bool has_combination = r.al() == 0x1A;
  if (has_combination) {
    state.DisplayCode = static_cast<std::int8_t>(r.bl());
    if (state.DisplayCode >= kDisplayVgaClass) {
      SwitchOnCursorEmulation();
      state.SnowCheck = false;
      return;
    }
  }
  Registers ega;
  ega.ax = 0x1200;
  ega.bx = 0x0010;
  VideoInterrupt(ega);
  if (ega.bl() == 0x10) return;  // no EGA BIOS answered
  if (has_combination) {
    state.SnowCheck = false;
  } else if ((PeekByte(kBiosDataSegment, kBdaEgaInfo) & kEgaNotActive) == 0) {
    state.DisplayCode = static_cast<std::int8_t>(kDisplayEga + ega.bh());
    state.SnowCheck = false;
  }
}

// The cells from 1-based (row, col) on, on rows of the low byte of the BIOS's
// column word, cut at both ends of the video segment.
CellRun ScreenCells(int row, int col, std::size_t cells) {
  return VideoCells(State().VideoSegment, PeekByte(kBiosDataSegment, kBdaColumns), row - 1, col - 1, cells);
}

void WriteRun(int row, int col, std::int16_t attr, std::string_view text) {
  const CellRun run = ScreenCells(row, col, text.size());
  std::size_t i = run.first;
  for (std::size_t at = 0; at < run.bytes.size(); at += kCellBytes, ++i) {
    run.bytes[at] = static_cast<std::uint8_t>(text[i]);
    if (attr >= 0) run.bytes[at + 1] = static_cast<std::uint8_t>(attr);
  }
}

std::uint8_t ActivePage() { return PeekByte(kBiosDataSegment, kBdaActivePage); }

}  // namespace

const VideoState& Video() { return State(); }

void InitVideo() {
  VideoState& state = State();
  state = VideoState{};
  const std::uint8_t model = ModelByte();
  const std::uint8_t mode = PeekByte(kBiosDataSegment, kBdaVideoMode);
  if (mode == kMonoMode) {
    state.VideoSegment = kMonoSegment;
    state.DisplayCode = kDisplayMono;
    state.SnowCheck = false;
  } else {
    state.VideoSegment = kColourSegment;
    state.DisplayCode = kDisplayColour;
    state.SnowCheck = mode >= 2 && model != kModelPcjr;
  }
  if (model == kModelConvertible) {
    if (ConvertibleHasLcd()) state.SnowCheck = false;
  } else if (DisplayConfigSaysNoSnow()) {
    state.SnowCheck = false;
  } else {
    DetectEgaOrVga(state);
  }
  state.ScreenColumns = PeekByte(kBiosDataSegment, kBdaColumns);
  state.ScreenRows = state.DisplayCode < kDisplayEga
                         ? std::uint8_t{25}
                         : static_cast<std::uint8_t>(PeekByte(kBiosDataSegment, kBdaRowsMinusOne) + 1);
}

void WriteAt(std::uint8_t row, std::uint8_t col, std::int16_t attr, std::string_view text) {
  WriteRun(row, col, attr, text);
}

void WriteCentred(std::uint8_t row, std::uint8_t left_col, std::uint8_t right_col, std::int16_t attr,
                  std::string_view text) {
  // A text longer than the span starts left of left_col, even left of column 1.
  WriteRun(row, left_col + HalfSurplusDown(right_col - left_col + 1, static_cast<int>(text.size())), attr, text);
}

void FillBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::int16_t attr, char ch) {
  for (int r = 0; r < rows; ++r) {
    const CellRun run = ScreenCells(row + r, col, cols);
    for (std::size_t at = 0; at < run.bytes.size(); at += kCellBytes) {
      run.bytes[at] = static_cast<std::uint8_t>(ch);
      if (attr >= 0) run.bytes[at + 1] = static_cast<std::uint8_t>(attr);
    }
  }
}

void SetBoxAttribute(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::int16_t attr) {
  if (attr < 0) return;
  for (int r = 0; r < rows; ++r) {
    const CellRun run = ScreenCells(row + r, col, cols);
    for (std::size_t at = 1; at < run.bytes.size(); at += kCellBytes) run.bytes[at] = static_cast<std::uint8_t>(attr);
  }
}

namespace {

// Walks the rectangle row by row beside its place in a buffer of its cells: calls
// copy(screen bytes, buffer offset, count) for what lies inside both.
template <typename Copy>
void WalkBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::size_t buffer_size,
             Copy copy) {
  const std::size_t row_bytes = std::size_t{cols} * kCellBytes;
  for (std::size_t r = 0; r < rows && r * row_bytes < buffer_size; ++r) {
    const CellRun run = ScreenCells(row + static_cast<int>(r), col, cols);
    const std::size_t at = r * row_bytes + run.first * kCellBytes;
    if (at >= buffer_size) continue;
    copy(run.bytes, at, std::min(run.bytes.size(), buffer_size - at));
  }
}

}  // namespace

void SaveBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols, std::span<std::uint8_t> buffer) {
  WalkBox(row, col, rows, cols, buffer.size(), [&](std::span<std::uint8_t> screen, std::size_t at, std::size_t n) {
    std::copy_n(screen.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(at));
  });
}

void RestoreBox(std::uint8_t row, std::uint8_t col, std::uint8_t rows, std::uint8_t cols,
                std::span<const std::uint8_t> buffer) {
  WalkBox(row, col, rows, cols, buffer.size(), [&](std::span<std::uint8_t> screen, std::size_t at, std::size_t n) {
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(at), n, screen.begin());
  });
}

void SetCursorPos(std::uint8_t row, std::uint8_t col) {
  BiosSetCursorPos(ActivePage(), static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(col - 1));
}

void HideCursor() {
  const std::uint16_t shape = PeekWord(kBiosDataSegment, kBdaCursorShape);
  BiosSetCursorShape(static_cast<std::uint16_t>((shape | kCursorHiddenBit) & ~kCursorModeHighBit));
}

void ShowCursor() {
  const std::uint16_t shape = PeekWord(kBiosDataSegment, kBdaCursorShape);
  BiosSetCursorShape(static_cast<std::uint16_t>(shape & ~kCursorHiddenBit));
}

std::uint8_t CursorRow() {
  return static_cast<std::uint8_t>(
      PeekByte(kBiosDataSegment, static_cast<std::uint16_t>(kBdaCursorPos + 1 + 2 * ActivePage())) + 1);
}

std::uint8_t CursorCol() {
  return static_cast<std::uint8_t>(
      PeekByte(kBiosDataSegment, static_cast<std::uint16_t>(kBdaCursorPos + 2 * ActivePage())) + 1);
}

}  // namespace dbdel
