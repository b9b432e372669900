// The record data file layer: a file of fixed-size records with a header
// record and a chain of deleted records, and the layer's own start-up.
//
// Byte layout. A record data file is a plain run of records of R bytes,
// R from 14 to 142 (15 for DBList); record N starts at byte N * R. The file
// holds length div R records; a tail shorter than R is not a record. All
// numbers are little-endian. Record 0 is the header: bytes 0-3 FirstFree
// (signed, the most recently deleted record, or the chain's end value while
// none is free), 4-7 FreeCount (signed), 8-11 Reserved (kept as read), 12-13
// RecordSize (unsigned, R), then R - 14 bytes that this layer writes as zeros.
// Records 1 to RecordCount - 1 hold the application's data, which the layer
// moves whole. A deleted record holds in its bytes 0-3 the FirstFree value
// at the moment it was deleted, so the free chain runs from the header
// through bytes 0-3 of each deleted record, newest first; its other bytes
// are those of the header record as read at the open. The layer never walks
// the chain, reuses a free record or appends one.
//
// Records move in one place each way: every read of records is
// GetRecords's (GetRecord reads one), and every write, of a record or a
// part of one, is PutRecordBytes's one write inside that record (PutRecord
// and DeleteRecord write through it), so that whoever works on a file's
// records, DBList's included, reads and writes them alike. A handle is
// opened by name (OpenRecordFile), or bound to a descriptor the caller
// opened with checks of its own (AdoptRecordFile).
//
// A deleted record is written so that a power cut cannot tear it: a record
// inside one 512-byte sector, which the disk writes whole, in one write made
// durable; one that crosses a sector boundary, its link (bytes 0-3) first,
// made durable, then its other bytes, made durable in turn. A cut leaves the
// record as it was, holding its new link, or removed whole.
//
// Every operation returns its failure, if any, as a value: the code (a DOS
// or runtime I/O code, or one of the layer's own below), the record of the
// failing step, the name the file was opened under, what the step was
// doing, and the system's error number behind it. The layer reports
// nothing itself; after a failure the caller stops using the handle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/dos_files.h"

namespace dbdel {

inline constexpr std::uint16_t kMinRecordSize = 14;
inline constexpr std::uint16_t kMaxRecordSize = 142;
inline constexpr std::size_t kHeaderBytes = 14;        // FirstFree, FreeCount, Reserved, RecordSize
inline constexpr std::size_t kMaxFileNameLength = 66;  // longer names are cut before the open
inline constexpr std::size_t kRecordBufferBytes = 2054;

// The layer's own failure codes, besides the DOS and runtime I/O codes.
inline constexpr std::uint16_t kRecordNotRead = 100;
inline constexpr std::uint16_t kRecordNotWritten = 101;
inline constexpr std::uint16_t kRecordSizeTooLarge = 1000;
inline constexpr std::uint16_t kRecordSizeTooSmall = 1001;
inline constexpr std::uint16_t kRecordSizeMismatch = 1003;
inline constexpr std::uint16_t kNotEnoughMemory = 1005;

// What the failing step was doing.
enum class RecordStep {
  Open,      // opening the file, or taking its lock
  Read,      // reading a record (100)
  Write,     // writing a record (101)
  Sync,      // making writes durable (101 for a record; the DOS code for the header and the directory)
  Position,  // learning the file's length (the DOS code, or 25 when it is too long to count)
  Close,     // closing the file (the DOS code, or 103)
  Header,    // the header's record size (1000, 1001, 1003)
  Memory,    // reserving the layer's buffers (1005)
};

// A failed operation: its code, the record of the failing step (0 for the
// open's checks, the header and the close), the name the file was opened
// under (empty for 1005), the step, and the system's error number behind it
// (0 where there was none: a short transfer, a wrong header).
struct RecordFileFailure {
  std::uint16_t code = 0;
  std::int32_t record = 0;
  std::string name;
  RecordStep step = RecordStep::Open;
  int system_error = 0;
  bool operator==(const RecordFileFailure&) const = default;
};

// An operation's outcome: empty when it succeeded.
using RecordFileResult = std::optional<RecordFileFailure>;

// One open (or once opened) record data file. FirstFree to RecordSize are the
// header's first 14 bytes; HeaderRecord holds the whole header record (its
// first RecordSize bytes) as read; RecordCount counts whole records, header
// included, as the file was at the open.
struct RecordFile {
  FileObject File;
  std::int32_t FirstFree = 0;
  std::int32_t FreeCount = 0;
  std::uint32_t Reserved = 0;
  std::uint16_t RecordSize = 0;
  std::int32_t RecordCount = 0;
  std::array<std::uint8_t, kMaxRecordSize> HeaderRecord{};
};

// OpenRecordFile's outcome. Not opened: the file could not be opened
// (failure holds the DOS code, kDosLockViolation when another process holds
// the lock asked for; the handle is cleared but for its name, and no
// descriptor is left open), and the caller decides what to do. Opened with
// a failure: the file opened but its record size or header is wrong or
// could not be read (it stays open).
struct OpenRecordFileResult {
  bool opened = false;  // whether the file could be opened
  RecordFileResult failure;
};

// The layer's own record buffer (kRecordBufferBytes), from which the header
// is written. Empty before InitRecordFiles.
std::span<std::uint8_t> RecordBuffer();

// Reserves the layer's buffers on the heap; fails with 1005 (no name, record
// 0) when the heap has too little room for them.
[[nodiscard]] RecordFileResult InitRecordFiles();
// Whether the open takes an advisory write lock on the whole file, held until
// the close (or the end of the process).
enum class RecordFileLock { None, WholeFile };

// Opens the existing file name with record size size, takes the lock asked
// for, and loads its header. A lock that cannot be had because the file
// system has none is gone without.
[[nodiscard]] OpenRecordFileResult OpenRecordFile(RecordFile& handle, std::string_view name, std::uint16_t size,
                                                  std::uint8_t access = kDosReadWrite,
                                                  RecordFileLock lock = RecordFileLock::None);
// Binds the handle to the file `name` that the caller opened as fd of the
// file seam, with its own checks and lock, with record size size (14 to
// 142); nothing is read: the header's fields stay 0. The handle owns fd from
// then on, and CloseRecordFile closes it. Fails as the open does (4, fd
// closed) when no DOS handle is left.
[[nodiscard]] RecordFileResult AdoptRecordFile(RecordFile& handle, std::string_view name, int fd, std::uint16_t size);
// Reads record n into buffer (at least RecordSize bytes), as GetRecords
// reads one: a record the file does not hold whole is 100 with system
// error 0.
[[nodiscard]] RecordFileResult GetRecord(RecordFile& handle, std::int32_t n, std::span<std::uint8_t> buffer);
// Reads count records from record first on into buffer (at least count *
// RecordSize bytes) in one file call; done gets the records read whole. A
// failed or short read fails with 100 at the first record not read whole.
[[nodiscard]] RecordFileResult GetRecords(RecordFile& handle, std::int32_t first, std::int32_t count,
                                          std::span<std::uint8_t> buffer, std::int32_t& done);
// The whole records the file holds now, header included; a count that does
// not fit 32 bits fails as a length that cannot be learnt (25, record 0).
[[nodiscard]] RecordFileResult CountRecords(RecordFile& handle, std::int32_t& count);
// Writes record n from buffer (at least RecordSize bytes), in one write.
[[nodiscard]] RecordFileResult PutRecord(RecordFile& handle, std::int32_t n, std::span<const std::uint8_t> buffer);
// Whether a write is made durable before it is reported done.
enum class RecordWrite { Plain, Durable };
// The layer's one write: bytes at byte `offset` of record n (a part of it,
// or all of it; never past its end, nor before the start, which is past
// every end) in one write; Durable then makes every write to the file so
// far durable. 101 of record n when not all were written (step Write) or
// the sync failed (step Sync).
[[nodiscard]] RecordFileResult PutRecordBytes(RecordFile& handle, std::int32_t n, std::size_t offset,
                                              std::span<const std::uint8_t> bytes, RecordWrite how);
// The file's first size bytes as they are now, or fewer where the file is
// shorter by then: a copy of the whole file (for keeping it), its bytes
// not records, read from the start in one call. A failed read is 100 of
// record 0.
[[nodiscard]] RecordFileResult ReadRecordFileBytes(const RecordFile& handle, std::uint64_t size, std::string& bytes);
// What DeleteRecord writes into a record (its first RecordSize bytes): the
// handle's FirstFree as the link, then the header record's bytes as read.
std::array<std::uint8_t, kMaxRecordSize> DeletedRecordBytes(const RecordFile& handle);
// Puts record n on the handle's free chain, durably and in the order that
// cannot tear it (in one write inside a sector; else its link, then the
// rest, each made durable); any failure,
// a failed sync's too, is 101 of record n. The header reaches the disk at
// the close.
[[nodiscard]] RecordFileResult DeleteRecord(RecordFile& handle, std::int32_t n);
// Makes every write to the file so far durable; a failure is the DOS code, record 0.
[[nodiscard]] RecordFileResult CommitRecordFile(RecordFile& handle);
// Returns the records in use: RecordCount - FreeCount - 1, from the handle alone.
std::int32_t UsedRecordCount(const RecordFile& handle);
// Writes the header record from the handle's FirstFree to RecordSize, zeros after.
[[nodiscard]] RecordFileResult WriteHeader(RecordFile& handle);
// Whether the header record as read holds exactly what WriteHeader would
// write from the handle (its bytes past RecordSize's field all zeros).
bool HeaderWritesAsRead(const RecordFile& handle);
// What the close does with the header.
enum class HeaderAtClose { Write, Leave };
// Writes the header back (unless told to leave it) and closes the file.
[[nodiscard]] RecordFileResult CloseRecordFile(RecordFile& handle, HeaderAtClose header = HeaderAtClose::Write);
// Closes the file as CloseRecordFile does, then deletes it if it can.
[[nodiscard]] RecordFileResult EraseRecordFile(RecordFile& handle);

}  // namespace dbdel
