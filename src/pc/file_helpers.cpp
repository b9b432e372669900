// Whole transfers and the create with an exact mode; see file_helpers.h.
#include "pc/file_helpers.h"

#include <cerrno>

namespace dbdel {
namespace {

// The bits a file is made with until it is given its own: its owner's alone.
constexpr std::uint32_t kPrivateFileMode = 0600;
// An owner's id that SetOwner leaves as it is.
constexpr auto kOwnerUnchanged = static_cast<std::uint32_t>(-1);

std::span<const std::uint8_t> BytesOf(std::string_view data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

int ReadWhole(FileSystem& files, int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) {
  done = 0;
  while (done < buffer.size()) {
    std::size_t now = 0;
    if (const int error = files.ReadAt(fd, buffer.subspan(done), offset + done, now); error != 0) return error;
    if (now == 0) break;  // the end of the file
    done += now;
  }
  return 0;
}

int WriteWhole(FileSystem& files, int fd, std::span<const std::uint8_t> data, std::uint64_t offset) {
  std::size_t written = 0;
  while (written < data.size()) {
    std::size_t now = 0;
    if (const int error = files.WriteAt(fd, data.subspan(written), offset + written, now); error != 0) return error;
    if (now == 0) return EIO;
    written += now;
  }
  return 0;
}

int WriteWhole(FileSystem& files, int fd, std::string_view data, std::uint64_t offset) {
  return WriteWhole(files, fd, BytesOf(data), offset);
}

int AppendWhole(FileSystem& files, int fd, std::span<const std::uint8_t> data) {
  std::size_t written = 0;
  while (written < data.size()) {
    std::size_t now = 0;
    if (const int error = files.Append(fd, data.subspan(written), now); error != 0) return error;
    if (now == 0) return EIO;
    written += now;
  }
  return 0;
}

int AppendWhole(FileSystem& files, int fd, std::string_view data) { return AppendWhole(files, fd, BytesOf(data)); }

int CreateWithMode(FileSystem& files, const std::string& path, const ExactMode& mode, int& fd, CreateStep& failed) {
  failed = CreateStep::Open;
  if (const int error = files.Open(path, OpenMode::CreateNew, kPrivateFileMode, fd); error != 0) return error;
  int error = 0;
  if (mode.owner && mode.group) {
    failed = CreateStep::Owner;
    error = files.SetOwner(fd, *mode.owner, *mode.group);
    if (error == EPERM || error == EINVAL) {
      // Root may give any owner; a user only its own groups; no one an id
      // the user namespace does not map.
      files.SetOwner(fd, kOwnerUnchanged, *mode.group);
      error = 0;
    }
  }
  if (error == 0) {
    failed = CreateStep::Permissions;
    error = files.SetPermissions(fd, mode.permissions);
  }
  if (error != 0) {
    files.Close(fd);
    fd = -1;
  }
  return error;
}

}  // namespace dbdel
