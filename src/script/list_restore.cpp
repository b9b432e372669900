// DBList's bytes for an undo; see list_restore.h.
#include "script/list_restore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "text/printable_text.h"

namespace dbdel {
namespace {

// The most temporary names tried before the undo gives up.
constexpr int kTemporaryNames = 100;

// "WHAT NAME: REASON", the name in its printable form.
std::string Failure(std::string_view what, const std::string& name, int error) {
  std::string text(what);
  text += ' ';
  AppendPrintableText(text, name);
  return text + ": " + std::strerror(error);
}

// Reads up to buffer.size() bytes at offset, going on after a short read;
// done gets what was read before the end of the file.
int ReadFull(FileSystem& files, int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) {
  done = 0;
  while (done < buffer.size()) {
    std::size_t now = 0;
    if (const int error = files.ReadAt(fd, buffer.subspan(done), offset + done, now); error != 0) return error;
    if (now == 0) break;
    done += now;
  }
  return 0;
}

// Writes all of bytes at offset, going on after a short write.
int WriteFull(FileSystem& files, int fd, std::string_view bytes, std::uint64_t offset) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t now = 0;
    if (const int error = files.WriteAt(fd, std::span(data + written, bytes.size() - written), offset + written, now);
        error != 0) {
      return error;
    }
    if (now == 0) return EIO;  // a write that moves nothing would never end
    written += now;
  }
  return 0;
}

// The record at `record`, when the file holds all of its bytes.
int ReadRecord(FileSystem& files, int fd, std::int64_t record, std::optional<RecordBytes>& bytes) {
  RecordBytes read{};
  std::size_t done = 0;
  const auto offset = static_cast<std::uint64_t>(record) * kListRecordBytes;
  if (const int error = ReadFull(files, fd, read, offset, done); error != 0) return error;
  if (done == read.size()) bytes = read;
  return 0;
}

// A name in the current directory that nothing has: DBList.undo-PID, or
// with a counter after it.
int FreeTemporaryName(FileSystem& files, const std::string& name, std::string& temporary) {
  const std::string base = name + ".undo-" + std::to_string(::getpid());
  for (int n = 1; n <= kTemporaryNames; ++n) {
    temporary = n == 1 ? base : base + "-" + std::to_string(n);
    FileStatus status;
    const int error = files.StatusByName(temporary, LinkRule::Describe, status);
    if (error == ENOENT) return 0;
    if (error != 0) return error;
  }
  return EEXIST;
}

// The temporary file, made with exactly `mode` (the umask set aside for
// the one call) and its bytes made durable.
int WriteTemporary(FileSystem& files, const std::string& temporary, std::string_view bytes, std::uint32_t mode,
                   std::string& failure) {
  int fd = -1;
  const mode_t umask_before = ::umask(0);
  const int open_error = files.Open(temporary, OpenMode::Create, mode, fd);
  ::umask(umask_before);
  if (open_error != 0) {
    failure = Failure("cannot create", temporary, open_error);
    return open_error;
  }
  int error = WriteFull(files, fd, bytes, 0);
  if (error != 0) {
    failure = Failure("cannot write", temporary, error);
  } else if ((error = files.Sync(fd)) != 0) {
    failure = Failure("cannot sync", temporary, error);
  }
  const int close_error = files.Close(fd);
  if (error == 0 && close_error != 0) {
    failure = Failure("cannot close", temporary, close_error);
    error = close_error;
  }
  return error;
}

}  // namespace

std::string ReadListOnDisk(FileSystem& files, int fd, std::int32_t record, bool whole, ListOnDisk& disk) {
  disk.exists = true;
  FileStatus status;
  if (const int error = files.Status(fd, status); error != 0) return Failure("cannot read", "DBList", error);
  disk.dev = status.identity.device;
  disk.ino = status.identity.inode;
  if (const int error = ReadRecord(files, fd, 0, disk.header); error != 0)
    return Failure("cannot read", "DBList", error);
  if (const int error = ReadRecord(files, fd, record, disk.record); error != 0) {
    return Failure("cannot read", "DBList", error);
  }
  if (whole && status.size <= kMaxKeptListBytes) {
    std::string bytes(static_cast<std::size_t>(status.size), '\0');
    std::size_t done = 0;
    const std::span buffer(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (const int error = ReadFull(files, fd, buffer, 0, done); error != 0)
      return Failure("cannot read", "DBList", error);
    bytes.resize(done);
    disk.bytes = std::move(bytes);
  }
  return {};
}

std::string WriteInPlace(FileSystem& files, int fd, const std::vector<ListWrite>& writes, std::size_t& written,
                         const std::function<void()>& between) {
  written = 0;
  for (const ListWrite& write : writes) {
    if (written > 0 && between) between();
    const auto offset = static_cast<std::uint64_t>(write.offset);
    if (const int error = WriteFull(files, fd, write.bytes, offset); error != 0) {
      return Failure("cannot write", "DBList", error);
    }
    if (const int error = files.Sync(fd); error != 0) return Failure("cannot sync", "DBList", error);
    ++written;
  }
  return {};
}

MakeAgainResult MakeListAgain(FileSystem& files, std::string_view bytes, std::uint32_t mode, const std::string& name) {
  std::string temporary;
  if (const int error = FreeTemporaryName(files, name, temporary); error != 0) {
    return {MadeAgain::Failed, Failure("cannot find a temporary name for", name, error)};
  }
  std::string failure;
  if (WriteTemporary(files, temporary, bytes, mode, failure) != 0) {
    files.Delete(temporary);
    return {MadeAgain::Failed, failure};
  }
  if (const int error = files.Link(temporary, name); error != 0) {
    files.Delete(temporary);
    if (error == EEXIST) return {MadeAgain::NameTaken, ""};
    return {MadeAgain::Failed, Failure("cannot link " + PrintableText(temporary) + " to", name, error)};
  }
  std::string left_behind;
  if (const int error = files.Delete(temporary); error != 0) left_behind = Failure("cannot delete", temporary, error);
  if (const int error = files.SyncDirectory("."); error != 0) {
    return {MadeAgain::Failed, Failure("cannot sync the directory of", name, error)};
  }
  return {MadeAgain::Made, left_behind};
}

}  // namespace dbdel
