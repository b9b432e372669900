// DOS file services on the session's file seam (pc/file_system.h), and the
// runtime's file objects above them.
//
// Handle services return DOS outcome codes (0 success, 2 file not found,
// 3 path not found, 4 no handle left, 5 access denied, 6 invalid handle, ...),
// mapped from errno in one table. Names are DOS names without a path, looked
// up in the current directory case-insensitively (an exact match first).
// DOS's read-only attribute is the owner's write bit: without it a file
// cannot be opened for writing, whoever runs the program. Creation never
// follows a symbolic link (a link counts as access denied). Each operation is
// one call of the seam where it can be: the position is kept here, and reads
// and writes go out as reads and writes at a position. Sizes and positions
// are 64-bit, so a file of 4 GiB or more is seen whole.
//
// File objects carry the runtime's I/O result: a failing operation leaves its
// code pending (runtime codes 100 read error, 101 write error, 103 file not
// open among them) until IoResult() returns and clears it. A pending code is
// not overwritten by later operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/file_system.h"

namespace dbdel {

inline constexpr int kDosOk = 0;
inline constexpr int kDosInvalidFunction = 1;  // also a lock on a file system without locks
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosNoHandles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosInvalidAccess = 12;
inline constexpr int kDosSeekError = 25;       // a length too long for the caller to count
inline constexpr int kDosReadFault = 30;       // the directory could not be read to find a name
inline constexpr int kDosGeneralFailure = 31;  // EIO, and every failure with no code of its own
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosLockViolation = 33;  // another process holds a lock on the file
inline constexpr int kDosDiskFull = 39;       // reported by the runtime as a short write
inline constexpr int kRtDiskRead = 100;
inline constexpr int kRtDiskWrite = 101;
inline constexpr int kRtFileNotAssigned = 102;
inline constexpr int kRtFileNotOpen = 103;

inline constexpr std::uint8_t kDosReadOnly = 0;
inline constexpr std::uint8_t kDosWriteOnly = 1;
inline constexpr std::uint8_t kDosReadWrite = 2;

// The permission bits a created file gets (less the umask): read and write for all.
inline constexpr std::uint32_t kCreatedFileMode = 0666;

// Maps an errno value to its DOS outcome code.
int DosCodeFromErrno(int error);

// DOS's read-only attribute: the owner's write bit is clear. Such a file is
// not opened for writing, created over or deleted, whoever runs the program.
bool DosReadOnly(const FileStatus& status);

// The name on disk that a DOS name stands for in the current directory: an
// exact match, else the first case-insensitive one, else the name itself.
// 0, or the errno of a read of the directory that failed before a match was
// found (path is then the name itself, which may not be the file's name):
// the services fail with kDosReadFault then.
int ResolveDosName(std::string_view name, std::string& path);

// Handle services (INT 21h). Counts are bytes.
int DosOpen(std::string_view name, std::uint8_t access, std::uint16_t& handle);                 // 3Dh
int DosCreate(std::string_view name, std::uint16_t& handle);                                    // 3Ch
int DosSeek(std::uint16_t handle, std::uint64_t offset);                                        // 42h, from the start
int DosFileSize(std::uint16_t handle, std::uint64_t& size);                                     // 42h, to the end
int DosRead(std::uint16_t handle, std::span<std::uint8_t> buffer, std::uint16_t& transferred);  // 3Fh
int DosWrite(std::uint16_t handle, std::span<const std::uint8_t> buffer, std::uint16_t& transferred);  // 40h
int DosClose(std::uint16_t handle);                                                                    // 3Eh
int DosDelete(std::string_view name);                                                                  // 41h
// Reads up to buffer.size() bytes from the position in one service call (no
// 16-bit limit), stopping early only at the end of the file or on a failure.
int DosReadBlock(std::uint16_t handle, std::span<std::uint8_t> buffer, std::size_t& transferred);
// Takes a descriptor of the file seam that a caller opened itself, with
// checks of its own, as a handle (an extension): the handle owns it from
// then on, and DosClose closes it. kDosNoHandles, the descriptor closed,
// when no handle is left.
int DosAdoptDescriptor(int fd, std::uint16_t& handle);
// Takes an advisory write lock on the whole file, held until the handle is
// closed (a POSIX record lock, in its open-file form where the system has
// it). 0: held; kDosLockViolation: another process holds one; any other
// code: the file system cannot lock this file.
int DosLockFile(std::uint16_t handle);

// What the file system tells of the file a handle stands for (an extension:
// its identity, size and permission bits), and which file a handle or a
// name stands for (file_system.h's FileIdentity).
int DosHandleStatus(std::uint16_t handle, FileStatus& status);
int DosHandleIdentity(std::uint16_t handle, FileIdentity& identity);
int DosNameIdentity(std::string_view name, FileIdentity& identity);
// The status of the file a name stands for, or (LinkRule::Describe) of the
// symbolic link it is.
int DosNameStatus(std::string_view name, LinkRule links, FileStatus& status);
// Makes what was written through the handle durable (68h, commit file).
int DosCommit(std::uint16_t handle);
// Makes the names made and deleted in the current directory durable (an
// extension: DOS wrote its directories through).
int DosCommitDirectory();
// The system's error number behind the last file service's outcome (an
// extension in the manner of 59h, get extended error): the errno of its
// failed call of the file seam, ENOSPC or EDQUOT for a write that a full
// disk cut short; 0 where there was none (a success, a short transfer, a
// refusal of the DOS layer's own).
int DosExtendedError();
// Closes every handle still open (the end of the process).
void DosCloseAll();

// The runtime's file object: handle, open state, record size, name.
struct FileObject {
  std::uint16_t handle = 0;
  bool open = false;
  std::uint16_t record_size = 128;
  std::string name;
};

void AssignFile(FileObject& file, std::string_view name);
// Opens the existing file with the given record size, for reading and
// writing unless access says otherwise (kDosReadOnly: a listing).
void ResetFile(FileObject& file, std::uint16_t record_size, std::uint8_t access = kDosReadWrite);
// Creates (or truncates) the file for writing with the given record size.
void RewriteFile(FileObject& file, std::uint16_t record_size);
// Binds the file object, assigned its name, to a descriptor its caller
// opened (DosAdoptDescriptor), as ResetFile binds it to a file it opens.
void AdoptFile(FileObject& file, int fd, std::uint16_t record_size);
// Positions at record n (byte n * record size, computed in 64 bits); a
// negative record is past every end, where nothing is read or written.
void SeekFile(FileObject& file, std::int64_t record);
// Transfers up to count records; done gets the whole records transferred.
void BlockRead(FileObject& file, std::span<std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done);
void BlockWrite(FileObject& file, std::span<const std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done);
// Reads as many whole records as the buffer holds from the position, in one
// call; done gets the whole records read (fewer only at the end of the file
// or on a failure, which is left pending).
void ReadRecords(FileObject& file, std::span<std::uint8_t> buffer, std::size_t& done);
// Whole records in the file (a shorter tail is not counted).
std::int64_t FileSizeRecords(FileObject& file);
// The lock, the status and the identity of an open file object, as
// DosLockFile, DosHandleStatus and DosHandleIdentity give them
// (kRtFileNotOpen when it is not open); nothing is left pending.
int LockFile(const FileObject& file);
int FileObjectStatus(const FileObject& file, FileStatus& status);
int FileObjectIdentity(const FileObject& file, FileIdentity& identity);
void CloseFile(FileObject& file);
// Deletes the file by its name.
void EraseFile(FileObject& file);
// Makes what was written to the open file durable, as DosCommit does.
void CommitFile(FileObject& file);

// Returns the pending I/O result and clears it.
std::uint16_t IoResult();

}  // namespace dbdel
