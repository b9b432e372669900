// DOS file services on the session's file seam, and the runtime's file
// objects above them. Handles are small numbers from 5 up, as DOS gives them
// after the five standard devices; each keeps the seam's descriptor and its
// position.
#include "pc/dos_files.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "pc/file_helpers.h"
#include "pc/file_system.h"
#include "pc/machine.h"
#include "pc/machine_state.h"

namespace dbdel {
namespace {

constexpr std::uint16_t kFirstHandle = 5;
constexpr std::uint16_t kLastHandle = 254;  // the program's handle table holds 255 entries

using detail::OpenHandle;

// The largest byte position a file can have (that of a signed 64-bit
// offset), and one beyond it.
constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kNowhere = kMaxPosition + 1;

// The handles and the pending result belong to the running session.
detail::FileState& Files() { return detail::Machine().files; }
FileSystem& Disk() { return *detail::Machine().file_system; }

bool ValidDosName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

OpenHandle* Find(std::uint16_t handle) {
  auto& handles = Files().handles;
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : &it->second;
}

int AddHandle(int fd, std::uint16_t& handle) {
  auto& handles = Files().handles;
  for (std::uint16_t h = kFirstHandle; h <= kLastHandle; ++h) {
    if (!handles.contains(h)) {
      handles[h] = OpenHandle{fd, 0};
      handle = h;
      return kDosOk;
    }
  }
  Disk().Close(fd);
  return kDosNoHandles;
}

// Starts a service: the PC saw activity, and no system error is noted yet.
void BeginService() {
  NoteActivity();
  Files().extended_error = 0;
}

// Notes a failed seam call's errno as the service's extended error, and passes it on.
int Noted(int error) {
  if (error != 0) Files().extended_error = error;
  return error;
}

void SetPending(int code) {
  std::uint16_t& pending = Files().pending;
  if (pending == 0 && code != 0) pending = static_cast<std::uint16_t>(code);
}

// A file object used while it is not open: 103, with no system error behind it.
void NotOpen() {
  Files().extended_error = 0;
  SetPending(kRtFileNotOpen);
}

// The outcome of a failed lock: held elsewhere, or no locks to be had here.
int LockCode(int error) {
  if (error == EAGAIN || error == EACCES) return kDosLockViolation;
  if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS) return kDosInvalidFunction;
  return DosCodeFromErrno(error);
}

// Resolves a DOS name for a service: kDosOk, or kDosReadFault with the
// directory read's errno as the extended error.
int ResolveForService(std::string_view name, std::string& path) {
  if (const int error = ResolveDosName(name, path); error != 0) {
    Files().extended_error = error;
    return kDosReadFault;
  }
  return kDosOk;
}

}  // namespace

int DosCodeFromErrno(int error) {
  switch (error) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosNoHandles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EEXIST: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case EINVAL: return kDosInvalidAccess;
    case EBUSY:
    case EAGAIN: return kDosSharingViolation;
    case ENOSPC:
    case EDQUOT: return kDosDiskFull;
    default: return kDosGeneralFailure;
  }
}

bool DosReadOnly(const FileStatus& status) { return !status.owner_writable; }

int ResolveDosName(std::string_view name, std::string& path) {
  path = std::string(name);
  FileStatus status;
  // The look-up's own failure only sends it on to the directory read.
  if (!ValidDosName(name) || Disk().StatusByName(path, LinkRule::Describe, status) == 0) return 0;
  bool found = false;
  const int error = Disk().ReadDirectory(".", [&](std::string_view entry) {
    if (::strcasecmp(std::string(entry).c_str(), std::string(name).c_str()) != 0) return true;
    path = entry;
    found = true;
    return false;
  });
  // A directory that could not be read may hold the name in another
  // spelling: the name is then not known to be missing.
  return found ? 0 : error;
}

int DosOpen(std::string_view name, std::uint8_t access, std::uint16_t& handle) {
  BeginService();
  handle = 0;
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  if (access > kDosReadWrite) return kDosInvalidAccess;
  std::string path;
  if (const int code = ResolveForService(name, path); code != kDosOk) return code;
  const OpenMode mode = access == kDosReadOnly    ? OpenMode::Read
                        : access == kDosWriteOnly ? OpenMode::Write
                                                  : OpenMode::ReadWrite;
  int fd = -1;
  if (const int error = Noted(Disk().Open(path, mode, 0, fd)); error != 0) return DosCodeFromErrno(error);
  FileStatus status;
  if (const int error = Noted(Disk().Status(fd, status)); error != 0) {
    Disk().Close(fd);
    return DosCodeFromErrno(error);
  }
  if (status.kind != FileKind::Regular || (access != kDosReadOnly && DosReadOnly(status))) {
    Disk().Close(fd);
    return kDosAccessDenied;  // DOS's read-only attribute, or not a file at all
  }
  return AddHandle(fd, handle);
}

int DosCreate(std::string_view name, std::uint16_t& handle) {
  BeginService();
  handle = 0;
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  std::string path;
  if (const int code = ResolveForService(name, path); code != kDosOk) return code;
  FileStatus status;
  if (Disk().StatusByName(path, LinkRule::Describe, status) == 0 &&
      (status.kind != FileKind::Regular || DosReadOnly(status))) {
    return kDosAccessDenied;  // a link, a directory, or a read-only file
  }
  int fd = -1;
  if (const int error = Noted(Disk().Open(path, OpenMode::Create, kCreatedFileMode, fd)); error != 0) {
    return DosCodeFromErrno(error);
  }
  return AddHandle(fd, handle);
}

int DosSeek(std::uint16_t handle, std::uint64_t offset) {
  BeginService();
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  h->position = offset;
  return kDosOk;
}

int DosFileSize(std::uint16_t handle, std::uint64_t& size) {
  BeginService();
  size = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  FileStatus status;
  if (const int error = Noted(Disk().Status(h->fd, status)); error != 0) return DosCodeFromErrno(error);
  size = status.size;
  return kDosOk;
}

int DosRead(std::uint16_t handle, std::span<std::uint8_t> buffer, std::uint16_t& transferred) {
  BeginService();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  const std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
  if (h->position > kMaxPosition) return kDosOk;  // past any end: nothing to read
  std::size_t n = 0;
  if (const int error = Noted(Disk().ReadAt(h->fd, buffer.first(count), h->position, n)); error != 0) {
    return DosCodeFromErrno(error);
  }
  transferred = static_cast<std::uint16_t>(n);
  h->position += n;
  return kDosOk;
}

int DosWrite(std::uint16_t handle, std::span<const std::uint8_t> buffer, std::uint16_t& transferred) {
  BeginService();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  const std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
  if (h->position > kMaxPosition) return kDosOk;  // no file reaches there: a short write
  std::size_t n = 0;
  if (const int error = Noted(Disk().WriteAt(h->fd, buffer.first(count), h->position, n)); error != 0) {
    // DOS tells a full disk as a short write; the reason stays as the extended error.
    return error == ENOSPC || error == EDQUOT ? kDosOk : DosCodeFromErrno(error);
  }
  transferred = static_cast<std::uint16_t>(n);
  h->position += n;
  return kDosOk;
}

int DosClose(std::uint16_t handle) {
  BeginService();
  auto& handles = Files().handles;
  auto it = handles.find(handle);
  if (it == handles.end()) return kDosInvalidHandle;
  const int fd = it->second.fd;
  handles.erase(it);
  return DosCodeFromErrno(Noted(Disk().Close(fd)));
}

int DosDelete(std::string_view name) {
  BeginService();
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  std::string path;
  if (const int code = ResolveForService(name, path); code != kDosOk) return code;
  FileStatus status;
  if (Disk().StatusByName(path, LinkRule::Describe, status) == 0 && status.kind == FileKind::Regular &&
      DosReadOnly(status)) {
    return kDosAccessDenied;
  }
  return DosCodeFromErrno(Noted(Disk().Delete(path)));
}

int DosReadBlock(std::uint16_t handle, std::span<std::uint8_t> buffer, std::size_t& transferred) {
  BeginService();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  if (h->position > kMaxPosition) return kDosOk;
  // The bytes read before a failure still move the position.
  const int error = Noted(ReadWhole(Disk(), h->fd, buffer, h->position, transferred));
  h->position += transferred;
  return DosCodeFromErrno(error);
}

int DosAdoptDescriptor(int fd, std::uint16_t& handle) {
  BeginService();
  handle = 0;
  return AddHandle(fd, handle);
}

int DosLockFile(std::uint16_t handle) {
  BeginService();
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  return LockCode(Noted(Disk().Lock(h->fd)));
}

int DosHandleStatus(std::uint16_t handle, FileStatus& status) {
  BeginService();
  status = {};
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  if (const int error = Noted(Disk().Status(h->fd, status)); error != 0) return DosCodeFromErrno(error);
  return kDosOk;
}

int DosHandleIdentity(std::uint16_t handle, FileIdentity& identity) {
  FileStatus status;
  const int code = DosHandleStatus(handle, status);
  identity = status.identity;
  return code;
}

int DosNameIdentity(std::string_view name, FileIdentity& identity) {
  // The open follows a link, so the name stands for the file the link leads to.
  FileStatus status;
  const int code = DosNameStatus(name, LinkRule::Follow, status);
  identity = status.identity;
  return code;
}

int DosNameStatus(std::string_view name, LinkRule links, FileStatus& status) {
  BeginService();
  status = {};
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  std::string path;
  if (const int code = ResolveForService(name, path); code != kDosOk) return code;
  if (const int error = Noted(Disk().StatusByName(path, links, status)); error != 0) {
    status = {};
    return DosCodeFromErrno(error);
  }
  return kDosOk;
}

int DosCommit(std::uint16_t handle) {
  BeginService();
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  return DosCodeFromErrno(Noted(Disk().Sync(h->fd)));
}

int DosCommitDirectory() {
  BeginService();
  return DosCodeFromErrno(Noted(Disk().SyncDirectory(".")));
}

int DosExtendedError() { return Files().extended_error; }

void DosCloseAll() {
  auto& handles = Files().handles;
  for (auto& [handle, h] : handles) Disk().Close(h.fd);
  handles.clear();
}

void AssignFile(FileObject& file, std::string_view name) {
  file = FileObject{};
  file.name = std::string(name);
}

namespace {

// Binds a handle just had (code kDosOk) to the file object, or leaves the failure pending.
void BindHandle(FileObject& file, int code, std::uint16_t handle, std::uint16_t record_size) {
  if (code != kDosOk) return SetPending(code);
  file.handle = handle;
  file.open = true;
  file.record_size = record_size == 0 ? 1 : record_size;
}

// Opens (or creates) the file object's file and binds it.
void OpenFileObject(FileObject& file, std::uint16_t record_size, bool create, std::uint8_t access) {
  if (file.open) CloseFile(file);
  std::uint16_t handle = 0;
  const int code = create ? DosCreate(file.name, handle) : DosOpen(file.name, access, handle);
  BindHandle(file, code, handle, record_size);
}

}  // namespace

void ResetFile(FileObject& file, std::uint16_t record_size, std::uint8_t access) {
  OpenFileObject(file, record_size, false, access);
}

void RewriteFile(FileObject& file, std::uint16_t record_size) {
  OpenFileObject(file, record_size, true, kDosReadWrite);
}

void AdoptFile(FileObject& file, int fd, std::uint16_t record_size) {
  if (file.open) CloseFile(file);
  std::uint16_t handle = 0;
  const int code = DosAdoptDescriptor(fd, handle);
  BindHandle(file, code, handle, record_size);
}

void SeekFile(FileObject& file, std::int64_t record) {
  if (!file.open) return NotOpen();
  // In 64 bits: a position cut to 32 would land in another record of a file
  // of 4 GiB or more. A record before the start, or beyond where any file
  // could reach, is put past every end: a read there finds nothing and a
  // write moves nothing.
  const bool reachable = record >= 0 && static_cast<std::uint64_t>(record) <= kMaxPosition / file.record_size;
  SetPending(DosSeek(file.handle, reachable ? static_cast<std::uint64_t>(record) * file.record_size : kNowhere));
}

void BlockRead(FileObject& file, std::span<std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done) {
  done = 0;
  if (!file.open) return NotOpen();
  const std::size_t bytes = std::min<std::size_t>({buffer.size(), std::size_t{count} * file.record_size, 0xFFFF});
  std::uint16_t transferred = 0;
  const int code = DosRead(file.handle, buffer.first(bytes), transferred);
  if (code != kDosOk) return SetPending(code);
  done = static_cast<std::uint16_t>(transferred / file.record_size);
}

void BlockWrite(FileObject& file, std::span<const std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done) {
  done = 0;
  if (!file.open) return NotOpen();
  const std::size_t bytes = std::min<std::size_t>({buffer.size(), std::size_t{count} * file.record_size, 0xFFFF});
  std::uint16_t transferred = 0;
  const int code = DosWrite(file.handle, buffer.first(bytes), transferred);
  if (code != kDosOk) return SetPending(code);
  done = static_cast<std::uint16_t>(transferred / file.record_size);
}

void ReadRecords(FileObject& file, std::span<std::uint8_t> buffer, std::size_t& done) {
  done = 0;
  if (!file.open) return NotOpen();
  std::size_t transferred = 0;
  const int code =
      DosReadBlock(file.handle, buffer.first(buffer.size() / file.record_size * file.record_size), transferred);
  done = transferred / file.record_size;
  SetPending(code);
}

std::int64_t FileSizeRecords(FileObject& file) {
  if (!file.open) {
    NotOpen();
    return 0;
  }
  std::uint64_t size = 0;
  const int code = DosFileSize(file.handle, size);
  if (code != kDosOk) {
    SetPending(code);
    return 0;
  }
  return static_cast<std::int64_t>(size / file.record_size);
}

int LockFile(const FileObject& file) {
  if (file.open) return DosLockFile(file.handle);
  Files().extended_error = 0;
  return kRtFileNotOpen;
}

int FileObjectStatus(const FileObject& file, FileStatus& status) {
  status = {};
  if (file.open) return DosHandleStatus(file.handle, status);
  Files().extended_error = 0;
  return kRtFileNotOpen;
}

int FileObjectIdentity(const FileObject& file, FileIdentity& identity) {
  FileStatus status;
  const int code = FileObjectStatus(file, status);
  identity = status.identity;
  return code;
}

void CloseFile(FileObject& file) {
  if (!file.open) return NotOpen();
  file.open = false;
  SetPending(DosClose(file.handle));
}

void EraseFile(FileObject& file) { SetPending(DosDelete(file.name)); }

void CommitFile(FileObject& file) {
  if (!file.open) return NotOpen();
  SetPending(DosCommit(file.handle));
}

std::uint16_t IoResult() {
  std::uint16_t& pending = Files().pending;
  const std::uint16_t code = pending;
  pending = 0;
  return code;
}

}  // namespace dbdel
