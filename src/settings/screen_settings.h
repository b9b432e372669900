// The screen settings shared by the whole system: the control record read
// from CONTROL and the attributes and video segment taken from it.
#pragma once

#include <cstdint>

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
// EntryAttr while CONTROL has not been read: black on light grey.
inline constexpr std::int16_t kMissingControlEntryAttr = 0x70;

extern ControlRecord ControlData;
extern std::int16_t NormalAttr;
extern std::int16_t EntryAttr;
extern std::uint16_t VideoSegment;  // B000h or B800h

// Resets the four globals for a new run.
void InitScreenSettings();

}  // namespace dbdel
