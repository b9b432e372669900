// The PC keyboard's key words, as the BIOS keyboard service (INT 16h) hands
// them over: scan code << 8 | character code, the character 0 for a key that
// has none (cursor and function keys). The hosts that make these words and
// the layers that read them all take them from here.
//
// Scan codes are those of the US layout. Ctrl with a letter types the
// letter's control character on the letter's key; Alt with a character key
// gives that key's scan code and no character (the top row has Alt codes of
// its own).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dbdel::keys {

constexpr std::uint16_t KeyWord(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}
constexpr std::uint8_t ScanOf(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint8_t CharacterOf(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }

inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kCtrlBackspace = 0x0E7F;
inline constexpr std::uint16_t kAltBackspace = 0x0E00;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kCtrlEnter = 0x1C0A;
inline constexpr std::uint16_t kAltEnter = 0x1C00;

// An extended key's words alone and with Shift, Ctrl or Alt held.
struct ModifiedWords {
  std::uint16_t plain, shift, ctrl, alt;
};
inline constexpr ModifiedWords kUpWords{0x4800, 0x4800, 0x8D00, 0x9800};
inline constexpr ModifiedWords kDownWords{0x5000, 0x5000, 0x9100, 0xA000};
inline constexpr ModifiedWords kRightWords{0x4D00, 0x4D00, 0x7400, 0x9D00};
inline constexpr ModifiedWords kLeftWords{0x4B00, 0x4B00, 0x7300, 0x9B00};
inline constexpr ModifiedWords kHomeWords{0x4700, 0x4700, 0x7700, 0x9700};
inline constexpr ModifiedWords kEndWords{0x4F00, 0x4F00, 0x7500, 0x9F00};
inline constexpr ModifiedWords kPgUpWords{0x4900, 0x4900, 0x8400, 0x9900};
inline constexpr ModifiedWords kPgDnWords{0x5100, 0x5100, 0x7600, 0xA100};
inline constexpr ModifiedWords kInsWords{0x5200, 0x5200, 0x9200, 0xA200};
inline constexpr ModifiedWords kDelWords{0x5300, 0x5300, 0x9300, 0xA300};
inline constexpr ModifiedWords kBackTabWords{0x0F00, 0x0F00, 0x0F00, 0x0F00};
inline constexpr ModifiedWords kKeypadEnterWords{kEnter, kEnter, kCtrlEnter, 0xA600};
// F1 to F10: scan codes 3Bh to 44h alone, 54h to 5Dh with Shift, 5Eh to 67h
// with Ctrl, 68h to 71h with Alt.
constexpr ModifiedWords FunctionKeyWords(int n) {
  return {KeyWord(static_cast<std::uint8_t>(0x3A + n), 0), KeyWord(static_cast<std::uint8_t>(0x53 + n), 0),
          KeyWord(static_cast<std::uint8_t>(0x5D + n), 0), KeyWord(static_cast<std::uint8_t>(0x67 + n), 0)};
}
inline constexpr ModifiedWords kF11Words{0x8500, 0x8700, 0x8900, 0x8B00};
inline constexpr ModifiedWords kF12Words{0x8600, 0x8800, 0x8A00, 0x8C00};

inline constexpr std::uint16_t kUp = kUpWords.plain;
inline constexpr std::uint16_t kDown = kDownWords.plain;
inline constexpr std::uint16_t kLeft = kLeftWords.plain;
inline constexpr std::uint16_t kRight = kRightWords.plain;
inline constexpr std::uint16_t kHome = kHomeWords.plain;
inline constexpr std::uint16_t kEnd = kEndWords.plain;
inline constexpr std::uint16_t kPgUp = kPgUpWords.plain;
inline constexpr std::uint16_t kPgDn = kPgDnWords.plain;
inline constexpr std::uint16_t kIns = kInsWords.plain;
inline constexpr std::uint16_t kDel = kDelWords.plain;
inline constexpr std::uint16_t kF1 = FunctionKeyWords(1).plain;
inline constexpr std::uint16_t kF2 = FunctionKeyWords(2).plain;
inline constexpr std::uint16_t kF10 = FunctionKeyWords(10).plain;

// The keyboard's rows of character keys, unshifted and shifted, each with the
// scan code of its first key.
struct CharacterRow {
  std::string_view plain;
  std::string_view shifted;
  std::uint8_t first_scan;
};
inline constexpr std::array<CharacterRow, 4> kCharacterRows = {{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};
inline constexpr std::uint8_t kSpaceScan = 0x39;
// Alt with the top row's keys: scan codes of their own, from 78h.
inline constexpr std::uint8_t kAltTopRowScan = 0x78;

// The key's place in its row of kCharacterRows, shifted or not; none for a
// character no key types.
constexpr std::optional<std::size_t> PlaceInRow(const CharacterRow& row, char c) {
  std::size_t at = row.plain.find(c);
  if (at == std::string_view::npos) at = row.shifted.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// The scan code of the key that types the printable ASCII character c, Shift
// or not; 0 for any other character.
constexpr std::uint8_t ScanCodeOf(char c) {
  if (c == ' ') return kSpaceScan;
  for (const CharacterRow& row : kCharacterRows) {
    if (const std::optional<std::size_t> at = PlaceInRow(row, c))
      return static_cast<std::uint8_t>(row.first_scan + *at);
  }
  return 0;
}

// The word of an ASCII byte typed on the keyboard: a printable character
// with its key's scan code; a control character as Ctrl with its key (Tab,
// Enter, Esc and Backspace as those keys); DEL as Ctrl+Backspace.
constexpr std::uint16_t AsciiKey(std::uint8_t byte) {
  switch (byte) {
    case 0x00: return KeyWord(0x03, 0x00);  // Ctrl+2
    case 0x08: return kBackspace;
    case 0x09: return kTab;
    case 0x0A: return kCtrlEnter;
    case 0x0D: return kEnter;
    case 0x1B: return kEsc;
    case 0x1C: return KeyWord(ScanCodeOf('\\'), byte);  // Ctrl+Backslash
    case 0x1D: return KeyWord(ScanCodeOf(']'), byte);   // Ctrl+]
    case 0x1E: return KeyWord(ScanCodeOf('6'), byte);   // Ctrl+6
    case 0x1F: return KeyWord(ScanCodeOf('-'), byte);   // Ctrl+-
    case 0x7F: return kCtrlBackspace;
    default: break;
  }
  if (byte < 0x20) return KeyWord(ScanCodeOf(static_cast<char>('a' + byte - 1)), byte);  // Ctrl+A to Ctrl+Z
  return KeyWord(ScanCodeOf(static_cast<char>(byte)), byte);
}

// The word of Alt with the key that types c (Shift makes no difference with
// Alt); none for a character no key types.
constexpr std::optional<std::uint16_t> AltCharacterKey(char c) {
  if (c == ' ') return KeyWord(kSpaceScan, ' ');
  if (const std::optional<std::size_t> at = PlaceInRow(kCharacterRows[0], c)) {
    return KeyWord(static_cast<std::uint8_t>(kAltTopRowScan + *at), 0);
  }
  if (const std::uint8_t scan = ScanCodeOf(c)) return KeyWord(scan, 0);
  return std::nullopt;
}

}  // namespace dbdel::keys
