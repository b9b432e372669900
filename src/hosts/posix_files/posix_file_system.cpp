// The file seam on POSIX; see posix_file_system.h.
#include "hosts/posix_files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace dbdel {
namespace {

// The largest byte position a POSIX file can have.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<off_t>::max();

// Runs a system call again when a signal interrupted it before it did anything.
template <typename Call>
auto RetryOnSignal(Call call) {
  // The call must signal failure with a negative result and leave the reason in errno. Other
  // errors come back at once, with errno still set for the caller to read.
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Write: return O_WRONLY;
    case OpenMode::ReadWrite: return O_RDWR;
    case OpenMode::Create: return O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
    case OpenMode::Append: return O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
    case OpenMode::ReadOwn: return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case OpenMode::AppendExisting: return O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
    case OpenMode::CreateNew: return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
                : S_ISDIR(st.st_mode) ? FileKind::Directory
                : S_ISLNK(st.st_mode) ? FileKind::Link
                                      : FileKind::Other;
  status.owner_writable = (st.st_mode & S_IWUSR) != 0;
  status.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  status.owner = static_cast<std::uint32_t>(st.st_uid);
  status.group = static_cast<std::uint32_t>(st.st_gid);
  return status;
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& fd) {
  // The permissions count only when the open creates the file, and the umask is taken from them.
  // On failure fd is left at -1.
  fd = RetryOnSignal(
      [&] { return ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(permissions)); });
  return fd < 0 ? errno : 0;
}

// Not run again on EINTR: Linux has already released the descriptor, and its number may by then
// belong to another file.
int PosixFileSystem::Close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int PosixFileSystem::ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) {
  done = 0;
  // Checked before the cast, since a larger offset would turn negative as off_t.
  if (offset > kMaxOffset) return EINVAL;
  const ssize_t n =
      RetryOnSignal([&] { return ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset)); });
  if (n < 0) return errno;
  // May be less than the buffer's size, and is 0 at the end of the file; both return 0, so the
  // caller must look at done.
  done = static_cast<std::size_t>(n);
  return 0;
}

int PosixFileSystem::WriteAt(int fd, std::span<const std::uint8_t> data, std::uint64_t offset, std::size_t& done) {
  done = 0;
  if (offset > kMaxOffset) return EFBIG;
  const ssize_t n = RetryOnSignal([&] { return ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset)); });
  if (n < 0) return errno;
  // A short write also returns 0; the rest is left to the caller.
  done = static_cast<std::size_t>(n);
  return 0;
}

int PosixFileSystem::Append(int fd, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  const ssize_t n = RetryOnSignal([&] { return ::write(fd, data.data(), data.size()); });
  if (n < 0) return errno;
  done = static_cast<std::size_t>(n);
  return 0;
}

int PosixFileSystem::Truncate(int fd, std::uint64_t size) {
  if (size > kMaxOffset) return EFBIG;
  return RetryOnSignal([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0 ? 0 : errno;
}

int PosixFileSystem::Status(int fd, FileStatus& status) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  status = StatusOf(st);
  return 0;
}

int PosixFileSystem::StatusByName(const std::string& path, LinkRule links, FileStatus& status) {
  struct stat st {};
  const int result = links == LinkRule::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (result != 0) return errno;
  status = StatusOf(st);
  return 0;
}

int PosixFileSystem::Sync(int fd) {
  // Flushes the data and the metadata needed to read it back, such as a new size, but not
  // necessarily the timestamps.
  return RetryOnSignal([&] { return ::fdatasync(fd); }) == 0 ? 0 : errno;
}

int PosixFileSystem::SyncDirectory(const std::string& path) {
  const int fd = RetryOnSignal([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  // The error is taken before the close, which could overwrite errno.
  const int error = RetryOnSignal([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

namespace {

// An advisory write lock on the whole file: the open-file form where the
// kernel has it (it belongs to this descriptor alone: closing another
// descriptor of the same file does not drop it), else the process form.
// A wait that a signal interrupts ends with EINTR, as the signal asks.
int WholeFileLock(int fd, bool wait) {
  // Zeroed because the open-file commands require l_pid to be 0 and otherwise fail with EINVAL,
  // which below would select the process form.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  const auto set = [&](int command) {
    return wait ? ::fcntl(fd, command, &lock) : RetryOnSignal([&] { return ::fcntl(fd, command, &lock); });
  };
#ifdef F_OFD_SETLK
  if (set(wait ? F_OFD_SETLKW : F_OFD_SETLK) == 0) return 0;
  // A lock held elsewhere ends here, without trying the process form.
  if (errno != EINVAL) return errno;
    // A kernel without the open-file form rejects it; the process form remains.
#endif
  return set(wait ? F_SETLKW : F_SETLK) == 0 ? 0 : errno;
}

}  // namespace

int PosixFileSystem::Lock(int fd) { return WholeFileLock(fd, false); }

int PosixFileSystem::LockWaiting(int fd) { return WholeFileLock(fd, true); }

int PosixFileSystem::ReadDirectory(const std::string& path, const std::function<bool(std::string_view)>& visit) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return errno;
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, and visit
    // may have changed it.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    // A visitor that answers false ends the listing with 0. The names include "." and "..".
    if (!visit(entry->d_name)) break;
  }
  ::closedir(dir);
  return error;
}

int PosixFileSystem::Delete(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixFileSystem::SetPermissions(int fd, std::uint32_t permissions) {
  return RetryOnSignal([&] { return ::fchmod(fd, static_cast<mode_t>(permissions)); }) == 0 ? 0 : errno;
}

int PosixFileSystem::MakeDirectory(const std::string& path, std::uint32_t permissions) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int PosixFileSystem::Link(const std::string& existing, const std::string& new_path) {
  // An existing new_path is not replaced: the call fails with EEXIST.
  return ::link(existing.c_str(), new_path.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::RealPath(const std::string& path, std::string& resolved) {
  resolved.clear();
  // Given a null buffer, realpath allocates the result, which is freed once copied.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  resolved = real;
  std::free(real);
  return 0;
}

int PosixFileSystem::SetOwner(int fd, std::uint32_t owner, std::uint32_t group) {
  return RetryOnSignal([&] { return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)); }) == 0 ? 0
                                                                                                                : errno;
}

int PosixFileSystem::RenameNoReplace(const std::string& existing, const std::string& new_path) {
  return ::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace dbdel
