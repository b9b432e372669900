// Key codes as the system compares them, and the one routine that reads
// them from the PC's keyboard.
//
// A key whose BIOS character code is non-zero is that character code (1 to
// 255); a key without one (cursor and function keys, Home, End and so on) is
// 256 + its BIOS scan code, so the two ranges never meet.
#pragma once

#include <cstdint>

#include "pc/bios_keys.h"

namespace dbdel {

using KeyCode = std::uint16_t;

// Offset added to the scan code of a key that has no character code.
inline constexpr KeyCode kExtendedKey = 256;

// Turns a BIOS key word (scan code << 8 | character code) into its KeyCode.
constexpr KeyCode KeyCodeFromBiosWord(std::uint16_t word) {
  const std::uint8_t character = keys::CharacterOf(word);
  if (character != 0) return character;
  return static_cast<KeyCode>(kExtendedKey + keys::ScanOf(word));
}

inline constexpr KeyCode kKeyBackspace = KeyCodeFromBiosWord(keys::kBackspace);          // 8
inline constexpr KeyCode kKeyEnter = KeyCodeFromBiosWord(keys::kEnter);                  // 13
inline constexpr KeyCode kKeyEsc = KeyCodeFromBiosWord(keys::kEsc);                      // 27
inline constexpr KeyCode kKeyCtrlBackspace = KeyCodeFromBiosWord(keys::kCtrlBackspace);  // 127
inline constexpr KeyCode kKeyF1 = KeyCodeFromBiosWord(keys::kF1);                        // 256 + 3Bh
inline constexpr KeyCode kKeyHome = KeyCodeFromBiosWord(keys::kHome);                    // 256 + 47h
inline constexpr KeyCode kKeyUp = KeyCodeFromBiosWord(keys::kUp);                        // 256 + 48h
inline constexpr KeyCode kKeyLeft = KeyCodeFromBiosWord(keys::kLeft);                    // 256 + 4Bh
inline constexpr KeyCode kKeyRight = KeyCodeFromBiosWord(keys::kRight);                  // 256 + 4Dh
inline constexpr KeyCode kKeyEnd = KeyCodeFromBiosWord(keys::kEnd);                      // 256 + 4Fh
inline constexpr KeyCode kKeyDown = KeyCodeFromBiosWord(keys::kDown);                    // 256 + 50h

// Waits for a key by polling the BIOS keystroke check, then takes it.
KeyCode ReadKeyCode();

}  // namespace dbdel
