// DOS file services on POSIX and the runtime's file objects above them.
// Handles are small numbers from 5 up, as DOS gives them after the five
// standard devices; each keeps its POSIX descriptor, its position and the
// name it was opened by (for the fault hook).
#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "pc/machine.h"
#include "pc/machine_state.h"

namespace dbdel {
namespace {

constexpr std::uint16_t kFirstHandle = 5;
constexpr std::uint16_t kLastHandle = 254;  // the program's handle table holds 255 entries

using detail::OpenHandle;

// The largest byte position a POSIX file can have, and one beyond it.
constexpr std::uint64_t kMaxPosition = std::numeric_limits<off_t>::max();
constexpr std::uint64_t kNowhere = kMaxPosition + 1;

// The handles and the pending result belong to the running session.
detail::FileState& Files() { return detail::Machine().files; }

// The tests' fault injection, set from outside the PC before the session it
// is for; the session's end clears it.
FileFaultHook g_fault_hook;

// Runs a system call again when a signal interrupted it before it did anything.
template <typename Call>
auto RetryOnSignal(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// The injected fault for this call, if any: 0, an errno, or kShortTransfer.
int Fault(FileCall call, std::string_view name, std::uint64_t position = 0) {
  return g_fault_hook ? g_fault_hook(FileCallInfo{call, name, position}) : 0;
}

bool ValidDosName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

OpenHandle* Find(std::uint16_t handle) {
  auto& handles = Files().handles;
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : &it->second;
}

int AddHandle(int fd, std::string_view name, std::uint16_t& handle) {
  auto& handles = Files().handles;
  for (std::uint16_t h = kFirstHandle; h <= kLastHandle; ++h) {
    if (!handles.contains(h)) {
      handles[h] = OpenHandle{fd, 0, std::string(name)};
      handle = h;
      return kDosOk;
    }
  }
  ::close(fd);
  return kDosNoHandles;
}

void SetPending(int code) {
  std::uint16_t& pending = Files().pending;
  if (pending == 0 && code != 0) pending = static_cast<std::uint16_t>(code);
}

// The outcome of a failed lock: held elsewhere, or no locks to be had here.
int LockCode(int error) {
  if (error == EAGAIN || error == EACCES) return kDosLockViolation;
  if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS) return kDosInvalidFunction;
  return DosCodeFromErrno(error);
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
    case ENOMEM: return 8;  // insufficient memory
    case EINVAL: return kDosInvalidAccess;
    case EBUSY:
    case EAGAIN: return 32;  // sharing violation
    case ENOSPC:
    case EDQUOT: return kDosDiskFull;
    default: return 31;  // general failure (EIO and the rest)
  }
}

std::string ResolveDosName(std::string_view name) {
  std::string exact(name);
  struct stat st {};
  if (!ValidDosName(name) || ::lstat(exact.c_str(), &st) == 0) return exact;
  std::string found = exact;
  if (DIR* dir = ::opendir(".")) {
    while (dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, exact.c_str()) == 0) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  return found;
}

int DosOpen(std::string_view name, std::uint8_t access, std::uint16_t& handle) {
  NoteActivity();
  handle = 0;
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  if (access > kDosReadWrite) return kDosInvalidAccess;
  const std::string path = ResolveDosName(name);
  if (int fault = Fault(FileCall::Open, name); fault > 0) return DosCodeFromErrno(fault);
  const int flags = access == kDosReadOnly ? O_RDONLY : access == kDosWriteOnly ? O_WRONLY : O_RDWR;
  const int fd = RetryOnSignal([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return DosCodeFromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (access != kDosReadOnly && !(st.st_mode & S_IWUSR))) {
    ::close(fd);
    return kDosAccessDenied;  // DOS's read-only attribute, or not a file at all
  }
  return AddHandle(fd, name, handle);
}

int DosCreate(std::string_view name, std::uint16_t& handle) {
  NoteActivity();
  handle = 0;
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  const std::string path = ResolveDosName(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) {
    return kDosAccessDenied;  // a link, a directory, or a read-only file
  }
  if (int fault = Fault(FileCall::Create, name); fault > 0) return DosCodeFromErrno(fault);
  const int fd = RetryOnSignal(
      [&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666); });
  if (fd < 0) return DosCodeFromErrno(errno);
  return AddHandle(fd, name, handle);
}

int DosSeek(std::uint16_t handle, std::uint64_t offset) {
  NoteActivity();
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  h->position = offset;
  return kDosOk;
}

int DosFileSize(std::uint16_t handle, std::uint64_t& size) {
  NoteActivity();
  size = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  if (int fault = Fault(FileCall::Stat, h->name); fault > 0) return DosCodeFromErrno(fault);
  struct stat st {};
  if (::fstat(h->fd, &st) != 0) return DosCodeFromErrno(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return kDosOk;
}

int DosRead(std::uint16_t handle, std::span<std::uint8_t> buffer, std::uint16_t& transferred) {
  NoteActivity();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
  const int fault = Fault(FileCall::Read, h->name, h->position);
  if (fault > 0) return DosCodeFromErrno(fault);
  if (fault == kShortTransfer) count /= 2;
  if (h->position > kMaxPosition) return kDosOk;  // past any end: nothing to read
  const ssize_t n =
      RetryOnSignal([&] { return ::pread(h->fd, buffer.data(), count, static_cast<off_t>(h->position)); });
  if (n < 0) return DosCodeFromErrno(errno);
  transferred = static_cast<std::uint16_t>(n);
  h->position += static_cast<std::uint64_t>(n);
  return kDosOk;
}

int DosWrite(std::uint16_t handle, std::span<const std::uint8_t> buffer, std::uint16_t& transferred) {
  NoteActivity();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
  const int fault = Fault(FileCall::Write, h->name, h->position);
  if (fault == ENOSPC) return kDosOk;  // DOS reports a full disk as a short write
  if (fault > 0) return DosCodeFromErrno(fault);
  if (fault == kShortTransfer) count /= 2;
  if (h->position > kMaxPosition) return kDosOk;  // no file reaches there: a short write
  const ssize_t n =
      RetryOnSignal([&] { return ::pwrite(h->fd, buffer.data(), count, static_cast<off_t>(h->position)); });
  if (n < 0) return errno == ENOSPC || errno == EDQUOT ? kDosOk : DosCodeFromErrno(errno);
  transferred = static_cast<std::uint16_t>(n);
  h->position += static_cast<std::uint64_t>(n);
  return kDosOk;
}

int DosClose(std::uint16_t handle) {
  NoteActivity();
  auto& handles = Files().handles;
  auto it = handles.find(handle);
  if (it == handles.end()) return kDosInvalidHandle;
  const int fd = it->second.fd;
  if (int fault = Fault(FileCall::Close, it->second.name); fault > 0) {
    // The handle is gone either way, as a failed close leaves it on POSIX.
    ::close(fd);
    handles.erase(it);
    return DosCodeFromErrno(fault);
  }
  handles.erase(it);
  return ::close(fd) == 0 ? kDosOk : DosCodeFromErrno(errno);
}

int DosDelete(std::string_view name) {
  NoteActivity();
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  const std::string path = ResolveDosName(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (int fault = Fault(FileCall::Delete, name); fault > 0) return DosCodeFromErrno(fault);
  return ::unlink(path.c_str()) == 0 ? kDosOk : DosCodeFromErrno(errno);
}

int DosReadBlock(std::uint16_t handle, std::span<std::uint8_t> buffer, std::size_t& transferred) {
  NoteActivity();
  transferred = 0;
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  std::size_t count = buffer.size();
  const int fault = Fault(FileCall::ReadBlock, h->name, h->position);
  if (fault > 0) return DosCodeFromErrno(fault);
  if (fault == kShortTransfer) count /= 2;
  if (h->position > kMaxPosition) return kDosOk;
  // A read may give less than asked before the end (a network file, a
  // signal after some bytes came): the rest is asked for again.
  while (transferred < count) {
    const ssize_t n = RetryOnSignal([&] {
      return ::pread(h->fd, buffer.data() + transferred, count - transferred, static_cast<off_t>(h->position));
    });
    if (n < 0) return DosCodeFromErrno(errno);
    if (n == 0) break;
    transferred += static_cast<std::size_t>(n);
    h->position += static_cast<std::uint64_t>(n);
  }
  return kDosOk;
}

int DosLockFile(std::uint16_t handle) {
  NoteActivity();
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  if (int fault = Fault(FileCall::Lock, h->name); fault > 0) return LockCode(fault);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
#ifdef F_OFD_SETLK
  // The open-file form belongs to this descriptor alone: closing another
  // descriptor of the same file does not drop it.
  if (RetryOnSignal([&] { return ::fcntl(h->fd, F_OFD_SETLK, &lock); }) == 0) return kDosOk;
  if (errno != EINVAL) return LockCode(errno);
    // A kernel without the open-file form rejects it; the process form remains.
#endif
  if (RetryOnSignal([&] { return ::fcntl(h->fd, F_SETLK, &lock); }) == 0) return kDosOk;
  return LockCode(errno);
}

int DosHandleIdentity(std::uint16_t handle, FileIdentity& identity) {
  NoteActivity();
  identity = {};
  OpenHandle* h = Find(handle);
  if (!h) return kDosInvalidHandle;
  if (int fault = Fault(FileCall::Identify, h->name); fault > 0) return DosCodeFromErrno(fault);
  struct stat st {};
  if (::fstat(h->fd, &st) != 0) return DosCodeFromErrno(errno);
  identity = IdentityOf(st);
  return kDosOk;
}

int DosNameIdentity(std::string_view name, FileIdentity& identity) {
  NoteActivity();
  identity = {};
  if (!ValidDosName(name)) return name.empty() ? kDosFileNotFound : kDosPathNotFound;
  const std::string path = ResolveDosName(name);
  if (int fault = Fault(FileCall::Identify, name); fault > 0) return DosCodeFromErrno(fault);
  // The open follows a link, so the name stands for the file the link leads to.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return DosCodeFromErrno(errno);
  identity = IdentityOf(st);
  return kDosOk;
}

void DosCloseAll() {
  auto& handles = Files().handles;
  for (auto& [handle, h] : handles) ::close(h.fd);
  handles.clear();
}

void AssignFile(FileObject& file, std::string_view name) {
  file = FileObject{};
  file.name = std::string(name);
}

namespace {

// Binds an opened handle to the file object, or leaves the failure pending.
void OpenFileObject(FileObject& file, std::uint16_t record_size, bool create, std::uint8_t access) {
  if (file.open) CloseFile(file);
  std::uint16_t handle = 0;
  const int code = create ? DosCreate(file.name, handle) : DosOpen(file.name, access, handle);
  if (code != kDosOk) return SetPending(code);
  file.handle = handle;
  file.open = true;
  file.record_size = record_size == 0 ? 1 : record_size;
}

}  // namespace

void ResetFile(FileObject& file, std::uint16_t record_size, std::uint8_t access) {
  OpenFileObject(file, record_size, false, access);
}

void RewriteFile(FileObject& file, std::uint16_t record_size) {
  OpenFileObject(file, record_size, true, kDosReadWrite);
}

void SeekFile(FileObject& file, std::int64_t record) {
  if (!file.open) return SetPending(kRtFileNotOpen);
  // In 64 bits: a position cut to 32 would land in another record of a file
  // of 4 GiB or more. A record before the start, or beyond where any file
  // could reach, is put past every end: a read there finds nothing and a
  // write moves nothing.
  const bool reachable = record >= 0 && static_cast<std::uint64_t>(record) <= kMaxPosition / file.record_size;
  SetPending(DosSeek(file.handle, reachable ? static_cast<std::uint64_t>(record) * file.record_size : kNowhere));
}

void BlockRead(FileObject& file, std::span<std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done) {
  done = 0;
  if (!file.open) return SetPending(kRtFileNotOpen);
  const std::size_t bytes = std::min<std::size_t>({buffer.size(), std::size_t{count} * file.record_size, 0xFFFF});
  std::uint16_t transferred = 0;
  const int code = DosRead(file.handle, buffer.first(bytes), transferred);
  if (code != kDosOk) return SetPending(code);
  done = static_cast<std::uint16_t>(transferred / file.record_size);
}

void BlockWrite(FileObject& file, std::span<const std::uint8_t> buffer, std::uint16_t count, std::uint16_t& done) {
  done = 0;
  if (!file.open) return SetPending(kRtFileNotOpen);
  const std::size_t bytes = std::min<std::size_t>({buffer.size(), std::size_t{count} * file.record_size, 0xFFFF});
  std::uint16_t transferred = 0;
  const int code = DosWrite(file.handle, buffer.first(bytes), transferred);
  if (code != kDosOk) return SetPending(code);
  done = static_cast<std::uint16_t>(transferred / file.record_size);
}

void ReadRecords(FileObject& file, std::span<std::uint8_t> buffer, std::size_t& done) {
  done = 0;
  if (!file.open) return SetPending(kRtFileNotOpen);
  std::size_t transferred = 0;
  const int code =
      DosReadBlock(file.handle, buffer.first(buffer.size() / file.record_size * file.record_size), transferred);
  done = transferred / file.record_size;
  SetPending(code);
}

std::int64_t FileSizeRecords(FileObject& file) {
  if (!file.open) {
    SetPending(kRtFileNotOpen);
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

int LockFile(const FileObject& file) { return file.open ? DosLockFile(file.handle) : kRtFileNotOpen; }

int FileObjectIdentity(const FileObject& file, FileIdentity& identity) {
  identity = {};
  return file.open ? DosHandleIdentity(file.handle, identity) : kRtFileNotOpen;
}

void CloseFile(FileObject& file) {
  if (!file.open) return SetPending(kRtFileNotOpen);
  file.open = false;
  SetPending(DosClose(file.handle));
}

void EraseFile(FileObject& file) { SetPending(DosDelete(file.name)); }

std::uint16_t IoResult() {
  std::uint16_t& pending = Files().pending;
  const std::uint16_t code = pending;
  pending = 0;
  return code;
}

void SetFileFaultHook(FileFaultHook hook) { g_fault_hook = std::move(hook); }

}  // namespace dbdel
