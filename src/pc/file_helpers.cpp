// Whole transfers and an exact-mode create; see file_helpers.h.
#include "pc/file_helpers.h"

#include <cerrno>

namespace dbdel {
namespace {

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

int CreateWithMode(FileSystem& files, const std::string& path, std::uint32_t permissions, int& fd) {
  if (const int error = files.Open(path, OpenMode::Create, permissions, fd); error != 0) return error;
  if (const int error = files.SetPermissions(fd, permissions); error != 0) {
    files.Close(fd);
    fd = -1;
    return error;
  }
  return 0;
}

}  // namespace dbdel
