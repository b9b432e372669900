// The record data file layer: opening and checking a file's header, moving
// single records by number, the free chain, the close that writes the header
// back, and the layer's start-up memory check and buffers.
#include "records/record_file.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "platform/heap.h"
#include "platform/machine.h"
#include "records/fatal_report.h"

namespace dbdel {

std::uint16_t RecordFileError = 0;
bool RecordFileOK = true;
FatalHook FatalErrorHook;
bool FatalReportActive = false;

namespace {

// Blocks reserved at start-up. Nothing reads the first two again; they are
// kept because the start-up check counts them.
inline constexpr std::uint32_t kSpareBlockBytes = 63'674;
inline constexpr std::uint16_t kNumberTableEntries = 31;
inline constexpr std::uint32_t kStartupBytes =
    kSpareBlockBytes + kNumberTableEntries * 2 + static_cast<std::uint32_t>(kRecordBufferBytes);

struct StartupBlocks {
  HeapBlock spare;
  HeapBlock number_table;
  HeapBlock record_buffer;
};

// The session's blocks, given back to its heap budget when it ends.
StartupBlocks& Blocks() { return SessionOwned<StartupBlocks>(); }

// Header fields are signed 32-bit values on disk; arithmetic on them wraps
// in 32 bits, as the file format defines them, rather than overflow,
// whatever a file holds.
std::int32_t Wrap32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void CheckFileError(const RecordFile& handle, std::int32_t n) {
  if (RecordFileError == 0) return;
  FatalError(handle.File.name, n);
}

// Positions at record n and reports a failed positioning.
void SeekRecord(RecordFile& handle, std::int32_t n) {
  SeekFile(handle.File, n);
  RecordFileError = IoResult();
  CheckFileError(handle, n);
}

void ReadHeader(RecordFile& handle) {
  std::span<std::uint8_t> buffer = RecordBuffer();
  GetRecord(handle, 0, buffer);
  handle.FirstFree = static_cast<std::int32_t>(Le32(buffer, 0));
  handle.FreeCount = static_cast<std::int32_t>(Le32(buffer, 4));
  handle.Reserved = Le32(buffer, 8);
  handle.RecordSize = static_cast<std::uint16_t>(buffer[12] | buffer[13] << 8);
  const std::int64_t records = FileSizeRecords(handle.File);
  // DOS learns the length by positioning to the end: a failure there is a
  // failed positioning, not an empty file that would hide every entry.
  RecordFileError = IoResult();
  // So is a length whose count of records RecordCount cannot hold: a count
  // cut short would hide the entries past it.
  if (RecordFileError == 0 && records > std::numeric_limits<std::int32_t>::max()) RecordFileError = kDosSeekError;
  handle.RecordCount = RecordFileError == 0 ? static_cast<std::int32_t>(records) : 0;
  CheckFileError(handle, 0);
}

void WriteHeader(RecordFile& handle) {
  std::span<std::uint8_t> buffer = RecordBuffer();
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  PutLe32(buffer, 0, static_cast<std::uint32_t>(handle.FirstFree));
  PutLe32(buffer, 4, static_cast<std::uint32_t>(handle.FreeCount));
  PutLe32(buffer, 8, handle.Reserved);
  buffer[12] = static_cast<std::uint8_t>(handle.RecordSize);
  buffer[13] = static_cast<std::uint8_t>(handle.RecordSize >> 8);
  PutRecord(handle, 0, buffer);
}

}  // namespace

std::span<std::uint8_t> RecordBuffer() { return Blocks().record_buffer.bytes(); }

void InitRecordFiles() {
  RecordFileOK = true;
  RecordFileError = 0;
  FatalErrorHook = nullptr;
  FatalReportActive = false;
  // A start-up before this one in the session may still hold the blocks;
  // they are given back first.
  StartupBlocks& blocks = Blocks();
  blocks = StartupBlocks{};

  if (HeapMemAvail() < kStartupBytes) {
    RecordFileError = kNotEnoughMemory;
    FatalError("", 0);
  }
  std::optional<HeapBlock> spare = HeapBlock::Allocate(kSpareBlockBytes);  // zeroed
  std::optional<HeapBlock> table = HeapBlock::Allocate(kNumberTableEntries * 2);
  std::optional<HeapBlock> buffer = HeapBlock::Allocate(static_cast<std::uint32_t>(kRecordBufferBytes));
  if (!spare || !table || !buffer) {
    RecordFileError = kNotEnoughMemory;
    FatalError("", 0);
  }
  for (std::uint16_t k = 1; k <= kNumberTableEntries; ++k) {
    table->bytes()[(k - 1u) * 2] = static_cast<std::uint8_t>(k);
    table->bytes()[(k - 1u) * 2 + 1] = 0;
  }
  blocks.spare = std::move(*spare);
  blocks.number_table = std::move(*table);
  blocks.record_buffer = std::move(*buffer);
}

void OpenRecordFile(RecordFile& handle, std::string_view name, std::uint16_t size) {
  name = name.substr(0, std::min(name.size(), kMaxFileNameLength));
  handle = RecordFile{};
  AssignFile(handle.File, name);
  ResetFile(handle.File, size);
  RecordFileError = IoResult();
  RecordFileOK = RecordFileError == 0;
  if (!RecordFileOK) return;

  if (size > kMaxRecordSize) RecordFileError = kRecordSizeTooLarge;
  if (size < kMinRecordSize) RecordFileError = kRecordSizeTooSmall;
  CheckFileError(handle, 0);
  ReadHeader(handle);
  if (size != handle.RecordSize) {
    RecordFileError = kRecordSizeMismatch;
    CheckFileError(handle, 0);
  }
}

void GetRecord(RecordFile& handle, std::int32_t n, std::span<std::uint8_t> buffer) {
  SeekRecord(handle, n);
  std::uint16_t done = 0;
  // A buffer shorter than a record is never read into past its end.
  if (buffer.size() >= handle.File.record_size) BlockRead(handle.File, buffer, 1, done);
  // The count of whole records decides; the transfer's own code is not wanted.
  IoResult();
  if (done != 1) RecordFileError = kRecordNotRead;
  CheckFileError(handle, n);
}

void PutRecord(RecordFile& handle, std::int32_t n, std::span<const std::uint8_t> buffer) {
  SeekRecord(handle, n);
  std::uint16_t done = 0;
  if (buffer.size() >= handle.File.record_size) BlockWrite(handle.File, buffer, 1, done);
  IoResult();
  if (done != 1) RecordFileError = kRecordNotWritten;
  CheckFileError(handle, n);
}

void DeleteRecord(RecordFile& handle, std::int32_t n) {
  std::span<std::uint8_t> buffer = RecordBuffer();
  PutLe32(buffer, 0, static_cast<std::uint32_t>(handle.FirstFree));
  PutRecord(handle, n, buffer);
  handle.FirstFree = n;
  handle.FreeCount = Wrap32(static_cast<std::int64_t>(handle.FreeCount) + 1);
}

std::int32_t UsedRecordCount(const RecordFile& handle) {
  return Wrap32(static_cast<std::int64_t>(handle.RecordCount) - handle.FreeCount - 1);
}

void CloseRecordFile(RecordFile& handle) {
  WriteHeader(handle);
  CloseFile(handle.File);
  RecordFileError = IoResult();
  CheckFileError(handle, 0);
}

void EraseRecordFile(RecordFile& handle) {
  CloseRecordFile(handle);
  EraseFile(handle.File);
  // A file that cannot be deleted stays; nothing is reported.
  IoResult();
}

}  // namespace dbdel
