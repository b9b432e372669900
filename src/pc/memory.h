// The PC's memory: the BIOS data area at 0040h, text video memory at B000h
// (4 KiB) and B800h (32 KiB), and the ROM at F000h (the model byte and the
// BIOS's tables). Addresses are segment:offset; other segments read as 0 and
// ignore writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dbdel {

inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;
inline constexpr std::uint16_t kRomSegment = 0xF000;

// Offsets in the BIOS data area.
inline constexpr std::uint16_t kBdaEquipment = 0x10;     // word
inline constexpr std::uint16_t kBdaVideoMode = 0x49;     // byte
inline constexpr std::uint16_t kBdaColumns = 0x4A;       // word
inline constexpr std::uint16_t kBdaCursorPos = 0x50;     // word per page: low byte column, high byte row (0-based)
inline constexpr std::uint16_t kBdaCursorShape = 0x60;   // word: high byte start line, low byte end line
inline constexpr std::uint16_t kBdaActivePage = 0x62;    // byte
inline constexpr std::uint16_t kBdaCrtcPort = 0x63;      // word
inline constexpr std::uint16_t kBdaRowsMinusOne = 0x84;  // byte
inline constexpr std::uint16_t kBdaEgaInfo = 0x87;       // byte

// The cursor shape's two mode bits (bits 5 and 6 of its start line): the
// cursor is hidden while the lower is set and the upper clear.
inline constexpr std::uint16_t kCursorHiddenBit = 0x2000;
inline constexpr std::uint16_t kCursorModeHighBit = 0x4000;

inline constexpr std::uint16_t kRomModelByte = 0xFFFE;  // in kRomSegment

std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset);
void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset);  // little-endian
void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

// The bytes of a video segment (B000h: 4 KiB, B800h: 32 KiB; any other: none).
std::span<std::uint8_t> VideoSegmentBytes(std::uint16_t segment);

// Consecutive cells of a video segment, as far as they lie inside it.
struct CellRun {
  std::span<std::uint8_t> bytes;  // character, attribute, character, ... of the cells inside
  std::size_t first = 0;          // the index of the first requested cell inside (count: none is)
};

// The count cells from 0-based (row, col) on, on rows of `columns` cells, in
// the segment: the one place where a position becomes video memory, and where
// whatever runs past either end of the segment is cut off. Every writer and
// reader of screen cells goes through it; each passes the row width its rule
// gives.
CellRun VideoCells(std::uint16_t segment, std::int64_t columns, std::int64_t row, std::int64_t col, std::size_t count);

// The segment that the current video mode displays: B000h in mode 7, else B800h.
std::uint16_t DisplayedSegment();
// The text segment that the equipment word names, as the BIOS set the machine
// up at power-on: B000h when its bits 4-5 say 80 x 25 monochrome, else B800h.
std::uint16_t EquipmentSegment();

}  // namespace dbdel
