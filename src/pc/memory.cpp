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

// Video memory starts blank, a space in grey on black in every cell. It is
// filled 4 KiB at a time where it is first used, so that a run makes only
// the pages it uses: a run that shows no screen makes none, and one screen
// of cells lies in the colour segment's first 4 KiB.
constexpr std::size_t kBlankChunk = 0x1000;

void BlankCells(std::uint8_t* bytes, std::size_t size) {
  bytes[0] = ' ';
  bytes[1] = 0x07;
  for (std::size_t filled = 2; filled < size; filled *= 2)
    std::memcpy(bytes + filled, bytes, std::min(filled, size - filled));
}

// A video segment in the PC's memory, and which of its 4 KiB are filled.
struct VideoSegment {
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::uint8_t* filled = nullptr;  // bit n: the n-th 4 KiB
};

VideoSegment SegmentOf(detail::MachineState& m, std::uint16_t segment) {
  switch (segment) {
    case kMonoSegment: return {m.memory.get() + kMonoBase, kMonoBytes, &m.mono_blank};
    case kColourSegment: return {m.memory.get() + kColourBase, kColourBytes, &m.colour_blank};
    default: return {};
  }
}

// Fills the segment's bytes from..to-1 blank where they are not yet used.
void MakeUsed(const VideoSegment& video, std::size_t from, std::size_t to) {
  for (std::size_t chunk = from / kBlankChunk; chunk * kBlankChunk < to; ++chunk) {
    const auto bit = static_cast<std::uint8_t>(1U << chunk);
    if ((*video.filled & bit) != 0) continue;
    BlankCells(video.bytes + chunk * kBlankChunk, kBlankChunk);
    *video.filled |= bit;
  }
}

// The byte at a mapped address, its part of video memory filled first.
std::uint8_t& MappedByte(std::uint32_t linear) {
  detail::MachineState& m = detail::Machine();
  if (linear >= kMonoBase && linear < kMonoBase + kMonoBytes) {
    MakeUsed(SegmentOf(m, kMonoSegment), linear - kMonoBase, linear - kMonoBase + 1);
  } else if (linear >= kColourBase && linear < kColourBase + kColourBytes) {
    MakeUsed(SegmentOf(m, kColourSegment), linear - kColourBase, linear - kColourBase + 1);
  }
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
  const VideoSegment video = SegmentOf(detail::Machine(), segment);
  if (video.bytes == nullptr) return {};
  MakeUsed(video, 0, video.size);
  return {video.bytes, video.size};
}

CellRun VideoCells(std::uint16_t segment, std::int64_t columns, std::int64_t row, std::int64_t col, std::size_t count) {
  NoteActivity();
  const VideoSegment video = SegmentOf(detail::Machine(), segment);
  const std::span<std::uint8_t> bytes(video.bytes, video.size);
  const auto size = static_cast<std::int64_t>(bytes.size());
  const std::int64_t start = CellOffset(row, col, columns);
  const std::int64_t end = start + static_cast<std::int64_t>(count) * kCellBytes;
  const std::int64_t from = std::clamp<std::int64_t>(start, 0, size);
  const std::int64_t to = std::clamp<std::int64_t>(end, 0, size);
  if (to <= from) return {{}, count};
  MakeUsed(video, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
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
