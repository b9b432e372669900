// The program's file system: the file seam (pc/file_system.h) on POSIX, one
// system call for each call of the seam where the system has one.
#pragma once

#include "pc/file_system.h"

namespace dbdel {

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& fd) override;
  int Close(int fd) override;
  int ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) override;
  int WriteAt(int fd, std::span<const std::uint8_t> data, std::uint64_t offset, std::size_t& done) override;
  int Append(int fd, std::span<const std::uint8_t> data, std::size_t& done) override;
  int Truncate(int fd, std::uint64_t size) override;
  int Status(int fd, FileStatus& status) override;
  int StatusByName(const std::string& path, LinkRule links, FileStatus& status) override;
  int Sync(int fd) override;
  int SyncDirectory(const std::string& path) override;
  int Lock(int fd) override;
  int LockWaiting(int fd) override;
  int ReadDirectory(const std::string& path, const std::function<bool(std::string_view)>& visit) override;
  int Delete(const std::string& path) override;
  int SetPermissions(int fd, std::uint32_t permissions) override;
  int MakeDirectory(const std::string& path, std::uint32_t permissions) override;
  int Link(const std::string& existing, const std::string& new_path) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  int SetOwner(int fd, std::uint32_t owner, std::uint32_t group) override;
  int RenameNoReplace(const std::string& existing, const std::string& new_path) override;
};

}  // namespace dbdel
