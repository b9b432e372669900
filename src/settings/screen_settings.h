// The screen settings: the control record read from CONTROL, and what the
// run's screens take from it. Start-up makes them once; the main flow owns
// them and hands them to each screen.
#pragma once

#include <cstdint>

#include "pc/memory.h"

namespace dbdel {

// The 10-byte record of CONTROL, decoded byte by byte (little-endian).
struct ControlRecord {
  std::uint8_t Foreground = 0;   // console text colour; bits 4-7 set: its low four bits plus blink
  std::uint8_t Background = 0;   // console background colour, bits 0-2
  std::int16_t NormalAttr = 0;   // attribute of ordinary text; negative: characters only
  std::int16_t EntryAttr = 0;    // attribute of a field being edited
  std::int16_t AltAttr = 0;      // not used
  std::uint8_t Unused = 0;       // byte 8, not interpreted
  std::uint8_t DriveLetter = 0;  // not used
};

inline constexpr int kControlRecordSize = 10;
inline constexpr std::int16_t kMissingControlEntryAttr = 0x70;

// The record before CONTROL is read. A missing CONTROL sets only its
// NormalAttr; the rest stays zeros but for EntryAttr, black on light grey, so
// that the current name stays visible (zeros would draw it black on black).
inline constexpr ControlRecord kStartControlRecord{0, 0, 0, kMissingControlEntryAttr, 0, 0, 0};

// What the screens use of the settings.
struct ScreenSettings {
  std::int16_t NormalAttr = 0;                  // ordinary text, prompts, the status line, the boxes
  std::int16_t EntryAttr = 0;                   // the field being edited
  std::uint16_t VideoSegment = kColourSegment;  // B000h or B800h: where a cell's attribute is read back
};

}  // namespace dbdel
