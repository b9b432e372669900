// The tests' file system: the file seam (pc/file_system.h) on a real scratch
// directory, which logs every call, fails any call on request, and tells
// what a power cut after any call could leave on the disk.
//
// Every call is made on the real file system (the test's current directory
// holds the files), so a run behaves as it does on a disk; the double only
// watches, and makes a call fail where a rule says so.
//
// Power cuts. From MarkDurable on, the double keeps a model of what the disk
// holds for certain and what it may still lose, after every call:
// - a file's data: what was synced (Sync) is kept; every write since then
//   may be kept or lost, each 512-byte sector of it on its own (a write is
//   torn at sector boundaries), in any combination; an emptying by Create is
//   one more such change, of the whole file;
// - a directory's names: a name made (Create or Append of a new name,
//   MakeDirectory, Link, Rename) or deleted since the directory's last SyncDirectory
//   may be lost; of one directory the newest are lost first, so what is
//   kept is the oldest few. A directory whose name is lost takes its files
//   with it.
// ImagesAfter(k) enumerates every disk a cut right after the log's first k
// calls could leave: each image is the scratch directory's files, by path,
// with their bytes. No test double knows POSIX better than POSIX: the model
// is the common one of crash tests (SQLite's), not any one file system's.
//
// Without gtest, so that the fuzz targets can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/posix_files/posix_file_system.h"
#include "pc/file_system.h"

namespace dbdel::testing {

using DiskBytes = std::vector<std::uint8_t>;

enum class FileOp {
  Open,
  Close,
  Read,
  Write,
  Status,         // of an open file
  Stat,           // by name, following links
  LinkStatus,     // by name, describing a link itself
  Sync,           // of a file's data
  SyncDirectory,  // of a directory's names
  Lock,
  LockWaiting,
  ReadDirectory,
  Delete,
  Append,  // its position: the end of the file when it was written
  MakeDirectory,
  Link,  // its path: the new name
  RealPath,
  Truncate,  // its position: the size cut down to
  SetPermissions,
  SetOwner,
  Rename,  // its path: the new name
};

// The name of an operation as the logs write it ("read", "lstat", ...).
const char* OpName(FileOp op);

// One call of the file seam.
struct FileCallRecord {
  FileOp op = FileOp::Open;
  std::string path;                // as given; for a descriptor, the path it was opened by
  OpenMode mode = OpenMode::Read;  // Open only
  std::uint64_t position = 0;      // Read, Write: the byte offset
  std::size_t length = 0;          // Read, Write: the bytes asked for
  int result = 0;                  // 0, or the errno it failed with (filled in once made)
};

// "read DBList @15+45", "open CONTROL", "lstat control".
std::string Describe(const FileCallRecord& call);

// What a fault rule does with a call, given before it is made: 0 lets it go
// ahead; an errno value fails it without making it; kShortTransfer makes a
// read or write move only the first half of its bytes (a read that stops
// short stands for a file that ends there: the read that goes on from where
// it stopped finds nothing).
inline constexpr int kShortTransfer = -1;
using FaultRule = std::function<int(const FileCallRecord&)>;

// A disk as a power cut could leave it: the files under the scratch
// directory, by path relative to it ("DBList", "state/journal").
struct DiskImage {
  std::map<std::string, DiskBytes> files;
  bool operator==(const DiskImage&) const = default;
  auto operator<=>(const DiskImage&) const = default;
};

class FileDouble final : public FileSystem {
 public:
  FileDouble();
  ~FileDouble() override;
  FileDouble(const FileDouble&) = delete;
  FileDouble& operator=(const FileDouble&) = delete;

  // Sets the rule every later call is put to (none: every call goes ahead).
  void FailWhen(FaultRule rule) { rule_ = std::move(rule); }
  // Fails every call of op with fault.
  void FailEvery(FileOp op, int fault);
  // Fails the nth (0-based) call of op on path with fault; `fired`, where
  // given, tells afterwards whether the run made that call.
  void FailNth(FileOp op, const std::string& path, int nth, int fault, bool* fired = nullptr);

  // Every call made so far, in order.
  const std::vector<FileCallRecord>& log() const { return log_; }
  std::vector<std::string> DescribedLog() const;
  void ClearLog();

  // From now on, the current directory's files as they are count as synced,
  // and the model of what a power cut keeps runs with every call.
  void MarkDurable();
  // Every distinct image a power cut right after the log's first `calls`
  // calls could leave (0 <= calls <= log().size(), counted from the log as
  // it was at MarkDurable), sorted.
  std::vector<DiskImage> ImagesAfter(std::size_t calls) const;

  int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& fd) override;
  int Close(int fd) override;
  int ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) override;
  int WriteAt(int fd, std::span<const std::uint8_t> data, std::uint64_t offset, std::size_t& done) override;
  int Truncate(int fd, std::uint64_t size) override;
  int Status(int fd, FileStatus& status) override;
  int StatusByName(const std::string& path, LinkRule links, FileStatus& status) override;
  int Sync(int fd) override;
  int SyncDirectory(const std::string& path) override;
  int Append(int fd, std::span<const std::uint8_t> data, std::size_t& done) override;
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

  struct Model;  // what the disk holds for certain and what it may lose

 private:
  // Logs the call and asks the rule: 0, an errno, or kShortTransfer.
  int Begin(FileCallRecord call);
  // Notes the outcome of the call Begin logged, and the model's state after it.
  int End(int result);
  std::string PathOf(int fd) const;

  PosixFileSystem real_;
  FaultRule rule_;
  std::vector<FileCallRecord> log_;
  std::map<int, std::string> open_paths_;
  std::map<int, std::uint64_t> seeming_end_;          // where a short read left a descriptor's file seeming to end
  std::unique_ptr<Model> model_;                      // from MarkDurable on
  std::vector<std::shared_ptr<const Model>> states_;  // the model after each call since MarkDurable
  std::size_t durable_from_ = 0;                      // the log's size at MarkDurable
};

}  // namespace dbdel::testing
