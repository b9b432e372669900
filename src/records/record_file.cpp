// The record data file layer: opening and checking a file's header, moving
// single records by number, the free chain, the close that writes the header
// back, and the layer's start-up memory check and buffers.
#include "records/record_file.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "pc/heap.h"
#include "pc/little_endian.h"
#include "pc/machine.h"

namespace dbdel {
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

// Bytes 0-3 of a record: a deleted record's link in the free chain.
constexpr std::size_t kLinkBytes = 4;
// The unit a disk writes whole: a write inside one sector is there all or
// not at all after a power cut; one that crosses a boundary may be torn there.
constexpr std::uint64_t kSectorBytes = 512;

// Header fields are signed 32-bit values on disk; arithmetic on them wraps
// in 32 bits, as the file format defines them, rather than overflow,
// whatever a file holds.
std::int32_t Wrap32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// A failure of the layer's own, with no system error behind it.
RecordFileFailure Failure(const RecordFile& handle, std::uint16_t code, std::int32_t n, RecordStep step) {
  return {code, n, handle.File.name, step, 0};
}

// A failure of the file service just made, with the system's error number behind it.
RecordFileFailure ServiceFailure(const RecordFile& handle, std::uint16_t code, std::int32_t n, RecordStep step) {
  return {code, n, handle.File.name, step, DosExtendedError()};
}

// Positions at record n for the step; a failed positioning is the DOS code.
RecordFileResult SeekRecord(RecordFile& handle, std::int32_t n, RecordStep step) {
  SeekFile(handle.File, n);
  if (const std::uint16_t code = IoResult(); code != 0) return ServiceFailure(handle, code, n, step);
  return std::nullopt;
}

RecordFileResult ReadHeader(RecordFile& handle) {
  const std::span<std::uint8_t> header = std::span(handle.HeaderRecord).first(handle.File.record_size);
  if (RecordFileResult failure = GetRecord(handle, 0, header)) return failure;
  handle.FirstFree = static_cast<std::int32_t>(Le32(header, 0));
  handle.FreeCount = static_cast<std::int32_t>(Le32(header, 4));
  handle.Reserved = Le32(header, 8);
  handle.RecordSize = Le16(header, 12);
  return CountRecords(handle, handle.RecordCount);
}

}  // namespace

RecordFileResult CountRecords(RecordFile& handle, std::int32_t& count) {
  count = 0;
  const std::int64_t records = FileSizeRecords(handle.File);
  // DOS learns the length by positioning to the end: a failure there is a
  // failed positioning, not an empty file that would hide every entry.
  if (const std::uint16_t code = IoResult(); code != 0) return ServiceFailure(handle, code, 0, RecordStep::Position);
  // So is a length whose count of records RecordCount cannot hold: a count
  // cut short would hide the entries past it.
  if (records > std::numeric_limits<std::int32_t>::max()) {
    return Failure(handle, kDosSeekError, 0, RecordStep::Position);
  }
  count = static_cast<std::int32_t>(records);
  return std::nullopt;
}

namespace {

// The header record WriteHeader writes, into buffer (filled whole).
void BuildHeader(const RecordFile& handle, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  PutLe32(buffer, 0, static_cast<std::uint32_t>(handle.FirstFree));
  PutLe32(buffer, 4, static_cast<std::uint32_t>(handle.FreeCount));
  PutLe32(buffer, 8, handle.Reserved);
  PutLe16(buffer, 12, handle.RecordSize);
}

}  // namespace

RecordFileResult WriteHeader(RecordFile& handle) {
  std::span<std::uint8_t> buffer = RecordBuffer();
  BuildHeader(handle, buffer);
  return PutRecord(handle, 0, buffer);
}

bool HeaderWritesAsRead(const RecordFile& handle) {
  std::array<std::uint8_t, kMaxRecordSize> written{};
  BuildHeader(handle, written);
  const std::size_t size = handle.File.record_size;
  return size <= kMaxRecordSize &&
         std::equal(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(size), handle.HeaderRecord.begin());
}

std::span<std::uint8_t> RecordBuffer() { return Blocks().record_buffer.bytes(); }

RecordFileResult InitRecordFiles() {
  // A start-up before this one in the session may still hold the blocks;
  // they are given back first.
  StartupBlocks& blocks = Blocks();
  blocks = StartupBlocks{};

  const RecordFileFailure no_room{kNotEnoughMemory, 0, "", RecordStep::Memory, 0};
  if (HeapMemAvail() < kStartupBytes) return no_room;
  std::optional<HeapBlock> spare = HeapBlock::Allocate(kSpareBlockBytes);  // zeroed
  std::optional<HeapBlock> table = HeapBlock::Allocate(kNumberTableEntries * 2);
  std::optional<HeapBlock> buffer = HeapBlock::Allocate(static_cast<std::uint32_t>(kRecordBufferBytes));
  if (!spare || !table || !buffer) return no_room;
  for (std::uint16_t k = 1; k <= kNumberTableEntries; ++k) {
    table->bytes()[(k - 1u) * std::size_t{2}] = static_cast<std::uint8_t>(k);
    table->bytes()[(k - 1u) * std::size_t{2} + 1] = 0;
  }
  blocks.spare = std::move(*spare);
  blocks.number_table = std::move(*table);
  blocks.record_buffer = std::move(*buffer);
  return std::nullopt;
}

OpenRecordFileResult OpenRecordFile(RecordFile& handle, std::string_view name, std::uint16_t size, std::uint8_t access,
                                    RecordFileLock lock) {
  name = name.substr(0, std::min(name.size(), kMaxFileNameLength));
  handle = RecordFile{};
  AssignFile(handle.File, name);
  ResetFile(handle.File, size, access);
  if (const std::uint16_t code = IoResult(); code != 0) {
    return {false, ServiceFailure(handle, code, 0, RecordStep::Open)};
  }
  // The lock comes before the header is read, so that no other program
  // that locks can change the file between that read and the close. Held
  // elsewhere, the file counts as one that cannot be opened, and its
  // descriptor goes at once.
  if (lock == RecordFileLock::WholeFile && LockFile(handle.File) == kDosLockViolation) {
    CloseFile(handle.File);
    IoResult();
    handle = RecordFile{};
    AssignFile(handle.File, name);
    return {false, Failure(handle, kDosLockViolation, 0, RecordStep::Open)};
  }

  // A wrong size is found after the open: the file stays open.
  if (size < kMinRecordSize) return {true, Failure(handle, kRecordSizeTooSmall, 0, RecordStep::Header)};
  if (size > kMaxRecordSize) return {true, Failure(handle, kRecordSizeTooLarge, 0, RecordStep::Header)};
  if (RecordFileResult failure = ReadHeader(handle)) return {true, failure};
  if (size != handle.RecordSize) return {true, Failure(handle, kRecordSizeMismatch, 0, RecordStep::Header)};
  return {true, std::nullopt};
}

RecordFileResult AdoptRecordFile(RecordFile& handle, std::string_view name, int fd, std::uint16_t size) {
  handle = RecordFile{};
  AssignFile(handle.File, name.substr(0, std::min(name.size(), kMaxFileNameLength)));
  AdoptFile(handle.File, fd, size);
  if (const std::uint16_t code = IoResult(); code != 0) return ServiceFailure(handle, code, 0, RecordStep::Open);
  if (size < kMinRecordSize) return Failure(handle, kRecordSizeTooSmall, 0, RecordStep::Header);
  if (size > kMaxRecordSize) return Failure(handle, kRecordSizeTooLarge, 0, RecordStep::Header);
  return std::nullopt;
}

RecordFileResult GetRecord(RecordFile& handle, std::int32_t n, std::span<std::uint8_t> buffer) {
  std::int32_t done = 0;
  return GetRecords(handle, n, 1, buffer, done);
}

RecordFileResult GetRecords(RecordFile& handle, std::int32_t first, std::int32_t count, std::span<std::uint8_t> buffer,
                            std::int32_t& done) {
  done = 0;
  if (count <= 0) return std::nullopt;
  if (RecordFileResult failure = SeekRecord(handle, first, RecordStep::Read)) return failure;
  const std::size_t bytes = static_cast<std::size_t>(count) * handle.File.record_size;
  std::size_t whole = 0;
  if (buffer.size() >= bytes) ReadRecords(handle.File, buffer.first(bytes), whole);
  // As for one record, the count of whole records decides.
  IoResult();
  done = static_cast<std::int32_t>(whole);
  if (done != count) return ServiceFailure(handle, kRecordNotRead, first + done, RecordStep::Read);
  return std::nullopt;
}

RecordFileResult PutRecordBytes(RecordFile& handle, std::int32_t n, std::size_t offset,
                                std::span<const std::uint8_t> bytes, RecordWrite how) {
  FileObject& file = handle.File;
  if (!file.open) return Failure(handle, kRtFileNotOpen, n, RecordStep::Write);
  if (n < 0 || offset + bytes.size() > file.record_size) {
    return Failure(handle, kRecordNotWritten, n, RecordStep::Write);
  }
  std::uint16_t done = 0;
  if (DosSeek(file.handle, static_cast<std::uint64_t>(n) * file.record_size + offset) == kDosOk) {
    DosWrite(file.handle, bytes, done);
  }
  if (done != bytes.size()) return ServiceFailure(handle, kRecordNotWritten, n, RecordStep::Write);
  if (how == RecordWrite::Durable && DosCommit(file.handle) != kDosOk) {
    return ServiceFailure(handle, kRecordNotWritten, n, RecordStep::Sync);
  }
  return std::nullopt;
}

RecordFileResult PutRecord(RecordFile& handle, std::int32_t n, std::span<const std::uint8_t> buffer) {
  // A buffer shorter than a record is never written from past its end.
  if (buffer.size() < handle.File.record_size) return Failure(handle, kRecordNotWritten, n, RecordStep::Write);
  return PutRecordBytes(handle, n, 0, buffer.first(handle.File.record_size), RecordWrite::Plain);
}

RecordFileResult ReadRecordFileBytes(const RecordFile& handle, std::uint64_t size, std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  const std::uint16_t dos = handle.File.handle;
  int code = DosSeek(dos, 0);
  if (code == kDosOk) {
    code = DosReadBlock(dos, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()), done);
  }
  if (code != kDosOk) return ServiceFailure(handle, kRecordNotRead, 0, RecordStep::Read);
  bytes.resize(done);  // a file that another program shortened meanwhile
  return std::nullopt;
}

RecordFileResult CommitRecordFile(RecordFile& handle) {
  CommitFile(handle.File);
  if (const std::uint16_t code = IoResult(); code != 0) return ServiceFailure(handle, code, 0, RecordStep::Sync);
  return std::nullopt;
}

namespace {

// Whether record n lies inside one sector of the disk.
bool RecordInOneSector(const RecordFile& handle, std::int32_t n) {
  if (n < 0) return false;
  const std::uint64_t first = static_cast<std::uint64_t>(n) * handle.File.record_size;
  return first / kSectorBytes == (first + handle.File.record_size - 1) / kSectorBytes;
}

}  // namespace

std::array<std::uint8_t, kMaxRecordSize> DeletedRecordBytes(const RecordFile& handle) {
  // The link to the chain's head, then the header record's bytes as read.
  std::array<std::uint8_t, kMaxRecordSize> record = handle.HeaderRecord;
  PutLe32(record, 0, static_cast<std::uint32_t>(handle.FirstFree));
  return record;
}

RecordFileResult DeleteRecord(RecordFile& handle, std::int32_t n) {
  const std::array<std::uint8_t, kMaxRecordSize> record = DeletedRecordBytes(handle);
  const std::span<const std::uint8_t> bytes = std::span(record).first(handle.File.record_size);
  if (RecordInOneSector(handle, n)) {
    // It cannot tear: one write and one sync.
    if (RecordFileResult failure = PutRecordBytes(handle, n, 0, bytes, RecordWrite::Durable)) return failure;
  } else {
    if (RecordFileResult failure = PutRecordBytes(handle, n, 0, bytes.first(kLinkBytes), RecordWrite::Durable))
      return failure;
    if (RecordFileResult failure =
            PutRecordBytes(handle, n, kLinkBytes, bytes.subspan(kLinkBytes), RecordWrite::Durable)) {
      return failure;
    }
  }
  handle.FirstFree = n;
  handle.FreeCount = Wrap32(static_cast<std::int64_t>(handle.FreeCount) + 1);
  return std::nullopt;
}

std::int32_t UsedRecordCount(const RecordFile& handle) {
  return Wrap32(static_cast<std::int64_t>(handle.RecordCount) - handle.FreeCount - 1);
}

RecordFileResult CloseRecordFile(RecordFile& handle, HeaderAtClose header) {
  if (header == HeaderAtClose::Write) {
    if (RecordFileResult failure = WriteHeader(handle)) return failure;
  }
  CloseFile(handle.File);
  if (const std::uint16_t code = IoResult(); code != 0) return ServiceFailure(handle, code, 0, RecordStep::Close);
  return std::nullopt;
}

RecordFileResult EraseRecordFile(RecordFile& handle) {
  if (RecordFileResult failure = CloseRecordFile(handle)) return failure;
  EraseFile(handle.File);
  // A file that cannot be deleted stays; nothing is reported.
  IoResult();
  return std::nullopt;
}

}  // namespace dbdel
