// The journal on the file seam; see journal_file.h.
#include "journal/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "journal/journal_place.h"
#include "journal/journal_trust.h"
#include "pc/file_helpers.h"
#include "text/path_failure.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// The directory that holds path's last name.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Closes the descriptor when it goes out of scope; the lock goes with it.
class OpenJournal {
 public:
  OpenJournal(FileSystem& files, int fd) : files_(files), fd_(fd) {}
  ~OpenJournal() { files_.Close(fd_); }
  OpenJournal(const OpenJournal&) = delete;
  OpenJournal& operator=(const OpenJournal&) = delete;
  int fd() const { return fd_; }

 private:
  FileSystem& files_;
  int fd_;
};

// The failure of an open: a symbolic link (which the journal is never
// opened through) told as such.
std::string OpenFailure(const std::string& path, int error) {
  if (error == ELOOP) return PrintableText(path) + " is a symbolic link";
  return PathFailure("cannot open the journal", path, error);
}

// Whether an ending signal is held back and waiting.
bool EndSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

// Takes the journal's lock as the wait says: EAGAIN when the deadline
// passed with the lock another's, EINTR when an ending signal came.
int LockJournal(FileSystem& files, int fd, const JournalWait& wait) {
  for (;;) {
    const int error = files.Lock(fd);
    if (error != EAGAIN && error != EACCES) return error;
    if (EndSignalPending()) return EINTR;
    if (!wait.now_ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
      continue;
    }
    if (wait.now_ms() >= wait.deadline_ms) return EAGAIN;
    wait.sleep_ms(kLockRetryMs);
  }
}

// The failure of a lock's wait, in the words of the lock on DBList.
std::string LockFailure(const std::string& path, int error) {
  if (error == EAGAIN || error == EACCES) return std::string(kJournalInUse);
  return PathFailure("cannot lock the journal", path, error);
}

// Appends line under the lock, the journal's size being `size`: the line
// end a cut line lacks first, then the line in one write, then the sync.
JournalAppend AppendLocked(FileSystem& files, int fd, const std::string& path, std::uint64_t size,
                           std::string_view line, LineSync sync = LineSync::Durable) {
  bool cut = false;  // the last line was cut short
  if (size > 0) {
    std::uint8_t last = 0;
    std::size_t done = 0;
    if (const int error = files.ReadAt(fd, std::span(&last, 1), size - 1, done); error != 0) {
      return {PathFailure("cannot read the journal", path, error)};
    }
    cut = done == 1 && last != '\n';
  }
  // A write cut short (a full disk, a signal) is carried on from where it
  // stopped, still under the lock, so the line stays whole wherever the
  // disk has room for it.
  int error = cut ? AppendWhole(files, fd, "\n") : 0;
  if (error == 0) error = AppendWhole(files, fd, line);
  if (error != 0) {
    // What part of the line went in is taken out again, so that it never
    // stands as a line cut short; where that fails too, the reader skips it.
    files.Truncate(fd, size);
    return {PathFailure("cannot write the journal", path, error)};
  }
  if (sync == LineSync::Later) return {"", true};
  if (const int error = files.Sync(fd); error != 0) return {PathFailure("cannot sync the journal", path, error), true};
  return {"", true};
}

// Reads the open journal from its end (size) back, feeding its blocks
// until feed says it needs no more. Lines appended meanwhile are after the
// end read from: they are newer than anything the reading is about.
JournalReading ReadFromEnd(FileSystem& files, int fd, const std::string& path, std::uint64_t size,
                           const std::function<bool(std::string_view)>& feed) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kJournalBlockBytes)));
  for (std::uint64_t end = size; end > 0;) {
    const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(end, block.size()));
    const std::uint64_t start = end - now;
    std::size_t done = 0;
    if (const int error = ReadWhole(files, fd, std::span(block.data(), now), start, done); error != 0) {
      return {false, PathFailure("cannot read the journal", path, error)};
    }
    // Appends never shrink the journal: a file that ends sooner was cut by
    // another program while read.
    if (done < now) return {false, PrintableText(path) + " was cut short while it was read"};
    if (!feed(std::string_view(reinterpret_cast<const char*>(block.data()), now))) return {};
    end = start;
  }
  return {};
}

// Opens the journal for appending, making the directories on the way that
// are missing; made gets those made, outermost first.
std::string OpenForAppend(FileSystem& files, const std::string& path, std::vector<std::string>& made, int& fd) {
  int error = files.Open(path, OpenMode::Append, kJournalFileMode, fd);
  if (error == ENOENT) {
    for (const std::string& directory : JournalDirectories(path)) {
      const int mkdir_error = files.MakeDirectory(directory, kJournalDirectoryMode);
      if (mkdir_error == 0) {
        made.push_back(directory);
        continue;
      }
      // A directory that is there may still be refused (no write permission
      // in its parent) by a file system that checks that first.
      FileStatus status;
      if (mkdir_error != EEXIST &&
          (files.StatusByName(directory, LinkRule::Follow, status) != 0 || status.kind != FileKind::Directory)) {
        return PathFailure("cannot make the directory", directory, mkdir_error);
      }
    }
    error = files.Open(path, OpenMode::Append, kJournalFileMode, fd);
  }
  return error == 0 ? std::string() : OpenFailure(path, error);
}

}  // namespace

JournalAppend AppendJournalLine(FileSystem& files, const std::string& path, std::string_view line, LineSync sync,
                                const JournalWait& wait, const FileIdentity* list) {
  std::vector<std::string> made;
  int fd = -1;
  if (std::string failure = OpenForAppend(files, path, made, fd); !failure.empty()) return {failure, false};
  const OpenJournal journal(files, fd);
  FileStatus status;
  // Before the lock, which DBList's own would make wait for ever.
  if (list != nullptr) {
    if (const int error = files.Status(fd, status); error != 0) {
      return {PathFailure("cannot read the journal", path, error)};
    }
    if (status.identity == *list) return {PrintableText(path) + " is DBList itself"};
  }
  if (const int error = LockJournal(files, fd, wait); error != 0) return {LockFailure(path, error)};
  // The size under the lock: another program's line may have come meanwhile.
  if (const int error = files.Status(fd, status); error != 0)
    return {PathFailure("cannot read the journal", path, error)};
  if (std::string problem = JournalFileProblem(path, status, 0, false); !problem.empty()) return {problem};
  JournalAppend append = AppendLocked(files, fd, path, status.size, line, sync);
  if (!append.failure.empty() || sync == LineSync::Later) return append;
  // The names made: the file's (an empty file may be new), and each directory's.
  std::vector<std::string> directories;
  if (status.size == 0) directories.push_back(ParentOf(path));
  for (auto it = made.rbegin(); it != made.rend(); ++it) directories.push_back(ParentOf(*it));
  for (const std::string& directory : directories) {
    if (const int error = files.SyncDirectory(directory); error != 0) {
      return {PathFailure("cannot sync the directory", directory, error), true};
    }
  }
  return {"", true};
}

JournalReading ReadJournalFromEnd(FileSystem& files, const std::string& path,
                                  const std::function<bool(std::string_view)>& feed) {
  int fd = -1;
  if (const int error = files.Open(path, OpenMode::ReadOwn, 0, fd); error != 0) {
    if (error == ENOENT) return {true, ""};
    return {false, OpenFailure(path, error)};
  }
  const OpenJournal journal(files, fd);
  FileStatus status;
  if (const int error = files.Status(fd, status); error != 0) {
    return {false, PathFailure("cannot read the journal", path, error)};
  }
  if (std::string problem = JournalFileProblem(path, status, 0, false); !problem.empty()) return {false, problem};
  return ReadFromEnd(files, fd, path, status.size, feed);
}

HeldJournal::~HeldJournal() {
  if (fd_ >= 0) files_.Close(fd_);
}

std::string HeldJournal::Open(const JournalWait& wait, const FileIdentity* list, bool& missing, bool& in_use) {
  missing = false;
  in_use = false;
  if (const int error = files_.Open(path_, OpenMode::AppendExisting, 0, fd_); error != 0) {
    fd_ = -1;
    missing = error == ENOENT;
    return missing ? std::string() : OpenFailure(path_, error);
  }
  if (const int error = files_.Status(fd_, status_); error != 0)
    return PathFailure("cannot read the journal", path_, error);
  if (std::string problem = JournalFileProblem(path_, status_, 0, false); !problem.empty()) return problem;
  if (list != nullptr && status_.identity == *list) return PrintableText(path_) + " is DBList itself";
  if (const int error = LockJournal(files_, fd_, wait); error != 0) {
    in_use = error == EAGAIN || error == EACCES;
    return LockFailure(path_, error);
  }
  return {};
}

JournalReading HeldJournal::ReadFromItsEnd(const std::function<bool(std::string_view)>& feed) {
  FileStatus status;
  if (const int error = files_.Status(fd_, status); error != 0) {
    return {false, PathFailure("cannot read the journal", path_, error)};
  }
  return ReadFromEnd(files_, fd_, path_, status.size, feed);
}

JournalAppend HeldJournal::Append(std::string_view line) {
  FileStatus status;
  if (const int error = files_.Status(fd_, status); error != 0) {
    return {PathFailure("cannot read the journal", path_, error)};
  }
  return AppendLocked(files_, fd_, path_, status.size, line);
}

}  // namespace dbdel
