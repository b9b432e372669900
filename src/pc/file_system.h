// The file seam: the program's calls on the files it reads and writes, behind
// one interface, as the Host is the seam for keys, the screen and time.
//
// Why: so that every file call of a run can be seen, failed and cut short
// in a test. The program's implementation makes each call as one system call
// where the system has one (hosts/posix_files/); the tests' double runs the
// same calls on a scratch directory, logs them, fails any one on request and
// tells what a power cut after any one could leave on the disk. The loops
// that carry a short transfer on, and the create with an exact mode, are
// built once on these calls (file_helpers.h).
//
// Not through it, and why: the change into DIR (`chdir` in dbdel.cpp), made
// once before any file is opened, which no test needs to fail or log
// between file calls (the tests run in their own scratch folders); the
// terminal host's read of its terminfo description, which belongs to the
// terminal seam, not to the data files whose calls the tests watch; and the
// script mode's own output on its standard descriptors.
//
// Every function returns 0 on success or the errno value of the failure.
// Paths are the system's, as given (the DOS layer hands out names in the
// current directory); descriptors are the system's small numbers. A call
// interrupted by a signal before it did anything is made again, inside the
// one call.
//
// Not covered: the terminal host's reading of the terminal's description
// (hosts/terminal/terminfo.cpp). It is read before any session owns a seam,
// from the terminfo folders rather than the data directory, with an open
// that must not wait (a FIFO) and that no DOS call needs; no test fails or
// cuts a call of it, as nothing is ever written there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace dbdel {

// The pause between two tries of a lock another program holds, for every
// run that waits for one (DBList's and the journal's).
inline constexpr int kLockRetryMs = 100;

// Which file a descriptor or a name stands for: two that are equal are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { Regular, Directory, Link, Other };

// What a status call tells of a file.
struct FileStatus {
  FileKind kind = FileKind::Other;
  bool owner_writable = false;    // the owner's write permission bit
  std::uint32_t permissions = 0;  // the permission bits, 0 to 07777
  std::uint64_t size = 0;         // in bytes
  FileIdentity identity;
  std::uint32_t owner = 0;  // the owner's user id
  std::uint32_t group = 0;  // the group's id
};

// How Open opens a file. Every open is closed on exec and never becomes the
// controlling terminal.
enum class OpenMode {
  Read,       // an existing file, for reading
  Write,      // an existing file, for writing
  ReadWrite,  // an existing file, for both
  Create,     // for both; made with the given permission bits (less the umask), or emptied;
              // never through a symbolic link
  Append,     // for reading, and for writing at the end only (Append); made with the given
              // permission bits (less the umask) when missing; never through a symbolic link
  // The modes below never go through a symbolic link, and open a FIFO or a
  // device at once rather than wait for its other end.
  ReadOwn,         // an existing file, for reading
  AppendExisting,  // an existing file, for reading, and for writing at the end only (Append)
  CreateNew,       // for both, a file made by this call (EEXIST when the name is taken), with
                   // the given permission bits less the umask (SetPermissions sets them exactly)
};

// Whether a status by name describes a symbolic link or what it leads to.
enum class LinkRule { Follow, Describe };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens path; fd gets the descriptor. permissions are used by Create only.
  virtual int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& fd) = 0;
  // Closes the descriptor; it is gone whatever the outcome.
  virtual int Close(int fd) = 0;
  // Reads up to buffer.size() bytes at offset; done gets the bytes read (0 at the end).
  virtual int ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) = 0;
  // Writes data at offset; done gets the bytes written, which may be fewer.
  virtual int WriteAt(int fd, std::span<const std::uint8_t> data, std::uint64_t offset, std::size_t& done) = 0;
  // Writes data at the end of a file opened with OpenMode::Append, in one
  // write, wherever the end is by then; done gets the bytes written.
  virtual int Append(int fd, std::span<const std::uint8_t> data, std::size_t& done) = 0;
  // Cuts the file, open for writing, down to size bytes.
  virtual int Truncate(int fd, std::uint64_t size) = 0;
  // The status of an open file: its kind, the owner's write bit, its size and identity.
  virtual int Status(int fd, FileStatus& status) = 0;
  // The status of the file a path names.
  virtual int StatusByName(const std::string& path, LinkRule links, FileStatus& status) = 0;
  // Makes the file's data written so far durable (with what is needed to read it back).
  virtual int Sync(int fd) = 0;
  // Makes the names made and deleted in the directory so far durable.
  virtual int SyncDirectory(const std::string& path) = 0;
  // Takes an advisory write lock on the whole file, held until the
  // descriptor is closed: EAGAIN or EACCES while another holds one.
  virtual int Lock(int fd) = 0;
  // The same lock, waiting for it while another holds it (EINTR when a
  // signal ends the wait).
  virtual int LockWaiting(int fd) = 0;
  // Hands the directory's names to visit, in the directory's order, until
  // visit returns false.
  virtual int ReadDirectory(const std::string& path, const std::function<bool(std::string_view)>& visit) = 0;
  // Deletes the name.
  virtual int Delete(const std::string& path) = 0;
  // Sets the open file's permission bits to exactly the given ones (0 to 07777).
  virtual int SetPermissions(int fd, std::uint32_t permissions) = 0;
  // Makes a directory with the given permission bits (less the umask).
  virtual int MakeDirectory(const std::string& path, std::uint32_t permissions) = 0;
  // Gives the file `existing` names a second name, new_path: EEXIST when
  // that name is already taken (nothing is replaced).
  virtual int Link(const std::string& existing, const std::string& new_path) = 0;
  // The directory's absolute path, with no symbolic link, "." or ".." in it.
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
  // Gives the open file an owner and a group (EPERM where the process may not).
  virtual int SetOwner(int fd, std::uint32_t owner, std::uint32_t group) = 0;
  // Gives the file `existing` the name new_path in its place, for a file
  // system without hard links: EEXIST when that name is taken (nothing is
  // replaced); EINVAL or ENOSYS where the system cannot promise that.
  virtual int RenameNoReplace(const std::string& existing, const std::string& new_path) = 0;
};

}  // namespace dbdel
