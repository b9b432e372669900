// The PC's memory as one 1 MiB array addressed by segment:offset, as the
// real-mode PC addresses it. Only the areas the system uses are given
// meaning; everything else reads as 0 and ignores writes, and is never
// touched, so its pages are never made.
#include "pc/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/cell_layout.h"
#include "pc/machine.h"
#include "pc/machine_state.h"

namespace dbdel {
namespace {

constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (detail::kMemoryBytes - 1);
}

constexpr std::uint32_t kMonoBase = 0xB0000;
constexpr std::size_t kMonoBytes = 0x1000;
constexpr std::uint32_t kColourBase = 0xB8000;
constexpr std::size_t kColourBytes = 0x8000;

// The areas that exist: the BIOS data area, video memory, the ROM.
bool Mapped(std::uint32_t linear) {
  return (linear >= 0x400 && linear < 0x500) || (linear >= kMonoBase && linear < kMonoBase + kMonoBytes) ||
         (linear >= kColourBase && linear < kColourBase + kColourBytes) || linear >= 0xF0000;
}

// Video memory starts blank, a space in grey on black in every cell. Each
// segment is filled on its first use, so that a run that shows no screen
// never makes its pages.
void BlankCells(std::uint8_t* bytes, std::size_t size) {
  bytes[0] = ' ';
  bytes[1] = 0x07;
  for (std::size_t filled = 2; filled < size; filled *= 2)
    std::memcpy(bytes + filled, bytes, std::min(filled, size - filled));
}

std::uint8_t* SegmentInUse(detail::MachineState& m, std::uint32_t base, std::size_t size, bool& blank) {
  std::uint8_t* const bytes = m.memory.get() + base;
  if (!blank) {
    BlankCells(bytes, size);
    blank = true;
  }
  return bytes;
}

// The byte at a mapped address, its video segment filled first.
std::uint8_t& MappedByte(std::uint32_t linear) {
  detail::MachineState& m = detail::Machine();
  if (linear >= kMonoBase && linear < kMonoBase + kMonoBytes) SegmentInUse(m, kMonoBase, kMonoBytes, m.mono_blank);
  if (linear >= kColourBase && linear < kColourBase + kColourBytes)
    SegmentInUse(m, kColourBase, kColourBytes, m.colour_blank);
  return m.memory[linear];
}

}  // namespace

detail::MemoryBytes detail::MakeMemory() {
  MemoryBytes memory(static_cast<std::uint8_t*>(std::calloc(kMemoryBytes, 1)));
  if (!memory) throw std::bad_alloc();
  return memory;
}

std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
  NoteActivity();
  const std::uint32_t linear = Linear(segment, offset);
  return Mapped(linear) ? MappedByte(linear) : 0;
}

void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  NoteActivity();
  const std::uint32_t linear = Linear(segment, offset);
  if (Mapped(linear)) MappedByte(linear) = value;
}

std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(PeekByte(segment, offset) |
                                    PeekByte(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  PokeByte(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  PokeByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::span<std::uint8_t> VideoSegmentBytes(std::uint16_t segment) {
  NoteActivity();
  detail::MachineState& m = detail::Machine();
  switch (segment) {
    case kMonoSegment: return {SegmentInUse(m, kMonoBase, kMonoBytes, m.mono_blank), kMonoBytes};
    case kColourSegment: return {SegmentInUse(m, kColourBase, kColourBytes, m.colour_blank), kColourBytes};
    default: return {};
  }
}

CellRun VideoCells(std::uint16_t segment, std::int64_t columns, std::int64_t row, std::int64_t col, std::size_t count) {
  const std::span<std::uint8_t> bytes = VideoSegmentBytes(segment);
  const auto size = static_cast<std::int64_t>(bytes.size());
  const std::int64_t start = CellOffset(row, col, columns);
  const std::int64_t end = start + static_cast<std::int64_t>(count) * kCellBytes;
  const std::int64_t from = std::clamp<std::int64_t>(start, 0, size);
  const std::int64_t to = std::clamp<std::int64_t>(end, 0, size);
  if (to <= from) return {{}, count};
  return {bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
          static_cast<std::size_t>((from - start) / kCellBytes)};
}

std::uint16_t DisplayedSegment() {
  return PeekByte(kBiosDataSegment, kBdaVideoMode) == 7 ? kMonoSegment : kColourSegment;
}

std::uint16_t EquipmentSegment() {
  constexpr std::uint16_t kMonochromeBits = 0x30;  // bits 4-5: 80 x 25 monochrome
  const std::uint16_t equipment = PeekWord(kBiosDataSegment, kBdaEquipment);
  return (equipment & kMonochromeBits) == kMonochromeBits ? kMonoSegment : kColourSegment;
}

}  // namespace dbdel
