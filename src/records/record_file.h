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
// are whatever the layer's record buffer held. The layer never walks the
// chain, reuses a free record or appends one.
//
// Only a failed open comes back to the caller (RecordFileOK false, the DOS
// code in RecordFileError); every other failure goes to FatalError, so the
// other operations return only when they succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/dos_files.h"

namespace dbdel {

inline constexpr std::uint16_t kMinRecordSize = 14;
inline constexpr std::uint16_t kMaxRecordSize = 142;
inline constexpr std::size_t kHeaderBytes = 14;       // FirstFree, FreeCount, Reserved, RecordSize
inline constexpr std::size_t kMaxFileNameLength = 66;  // longer names are cut before the open
inline constexpr std::size_t kRecordBufferBytes = 2054;

// Codes of RecordFileError besides the DOS and runtime I/O codes.
inline constexpr std::uint16_t kRecordNotRead = 100;
inline constexpr std::uint16_t kRecordNotWritten = 101;
inline constexpr std::uint16_t kRecordSizeTooLarge = 1000;
inline constexpr std::uint16_t kRecordSizeTooSmall = 1001;
inline constexpr std::uint16_t kRecordSizeMismatch = 1003;
inline constexpr std::uint16_t kNotEnoughMemory = 1005;

// One open (or once opened) record data file. FirstFree to RecordSize are the
// header's first 14 bytes; RecordCount counts whole records, header included,
// as the file was at the open.
struct RecordFile {
  FileObject File;
  std::int32_t FirstFree = 0;
  std::int32_t FreeCount = 0;
  std::uint32_t Reserved = 0;
  std::uint16_t RecordSize = 0;
  std::int32_t RecordCount = 0;
};

using FatalHook = std::function<void()>;

extern std::uint16_t RecordFileError;  // the failure being handled; 0: none
extern bool RecordFileOK;              // whether the last OpenRecordFile opened its file
extern FatalHook FatalErrorHook;       // called by the fatal report before the end; empty here
extern bool FatalReportActive;         // set by the fatal report before it calls the hook

// The layer's own record buffer (kRecordBufferBytes): the header is read into
// it and written from it, and DeleteRecord writes from it. Empty before
// InitRecordFiles.
std::span<std::uint8_t> RecordBuffer();

// Resets the layer's globals and reserves its buffers on the heap; ends the
// program with error 1005 when the heap has too little room for them.
void InitRecordFiles();
// Opens the existing file name with record size size and loads its header;
// a failed open is left in RecordFileOK and RecordFileError.
void OpenRecordFile(RecordFile& handle, std::string_view name, std::uint16_t size);
// Reads record n into buffer (at least RecordSize bytes).
void GetRecord(RecordFile& handle, std::int32_t n, std::span<std::uint8_t> buffer);
// Writes record n from buffer (at least RecordSize bytes).
void PutRecord(RecordFile& handle, std::int32_t n, std::span<const std::uint8_t> buffer);
// Puts record n on the handle's free chain; the header reaches the disk at the close.
void DeleteRecord(RecordFile& handle, std::int32_t n);
// Returns the records in use: RecordCount - FreeCount - 1, from the handle alone.
std::int32_t UsedRecordCount(const RecordFile& handle);
// Writes the header back and closes the file.
void CloseRecordFile(RecordFile& handle);
// Closes the file as CloseRecordFile does, then deletes it if it can.
void EraseRecordFile(RecordFile& handle);

}  // namespace dbdel
