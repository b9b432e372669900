// Key codes as the system compares them, and the one routine that reads
// them from the PC's keyboard.
//
// A key whose BIOS character code is non-zero is that character code (1 to
// 255); a key without one (cursor and function keys, Home, End and so on) is
// 256 + its BIOS scan code, so the two ranges never meet.
#pragma once

#include <cstdint>

namespace dbdel {

using KeyCode = std::uint16_t;

// Offset added to the scan code of a key that has no character code.
inline constexpr KeyCode kExtendedKey = 256;

inline constexpr KeyCode kKeyBackspace = 8;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeyCtrlBackspace = 127;
inline constexpr KeyCode kKeyF1 = kExtendedKey + 0x3B;
inline constexpr KeyCode kKeyHome = kExtendedKey + 0x47;
inline constexpr KeyCode kKeyUp = kExtendedKey + 0x48;
inline constexpr KeyCode kKeyLeft = kExtendedKey + 0x4B;
inline constexpr KeyCode kKeyRight = kExtendedKey + 0x4D;
inline constexpr KeyCode kKeyEnd = kExtendedKey + 0x4F;
inline constexpr KeyCode kKeyDown = kExtendedKey + 0x50;

// Turns a BIOS key word (scan code << 8 | character code) into its KeyCode.
constexpr KeyCode KeyCodeFromBiosWord(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word & 0xFF);
  if (character != 0) return character;
  return static_cast<KeyCode>(kExtendedKey + (word >> 8));
}

// Waits for a key by polling the BIOS keystroke check, then takes it.
KeyCode ReadKeyCode();

}  // namespace dbdel
