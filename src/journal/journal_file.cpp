// The journal on the file seam; see journal_file.h.
#include "journal/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "journal/journal_place.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// "WHAT PATH: REASON", the path in its printable form.
std::string Failure(std::string_view what, const std::string& path, int error) {
  std::string text(what);
  text += ' ';
  AppendPrintableText(text, path);
  text += ": ";
  text += std::strerror(error);
  return text;
}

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
        return Failure("cannot make the directory", directory, mkdir_error);
      }
    }
    error = files.Open(path, OpenMode::Append, kJournalFileMode, fd);
  }
  return error == 0 ? std::string() : Failure("cannot open the journal", path, error);
}

// Appends all of data: a write cut short (a full disk, a signal) is carried
// on from where it stopped, still under the lock, so the line stays whole
// wherever the disk has room for it.
int AppendAll(FileSystem& files, int fd, std::string_view data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t written = 0;
  while (written < data.size()) {
    std::size_t done = 0;
    if (const int error = files.Append(fd, std::span(bytes + written, data.size() - written), done); error != 0) {
      return error;
    }
    if (done == 0) return EIO;  // a write that moves nothing would never end
    written += done;
  }
  return 0;
}

}  // namespace

JournalAppend AppendJournalLine(FileSystem& files, const std::string& path, std::string_view line, LineSync sync) {
  std::vector<std::string> made;
  int fd = -1;
  if (std::string failure = OpenForAppend(files, path, made, fd); !failure.empty()) return {failure, false};
  const OpenJournal journal(files, fd);
  if (const int error = files.LockWaiting(fd); error != 0) return {Failure("cannot lock the journal", path, error)};
  FileStatus status;
  if (const int error = files.Status(fd, status); error != 0) return {Failure("cannot read the journal", path, error)};
  if (status.kind != FileKind::Regular) return {PrintableText(path) + " is not a regular file"};
  bool cut = false;  // the last line was cut short
  if (status.size > 0) {
    std::uint8_t last = 0;
    std::size_t done = 0;
    if (const int error = files.ReadAt(fd, std::span(&last, 1), status.size - 1, done); error != 0) {
      return {Failure("cannot read the journal", path, error)};
    }
    cut = done == 1 && last != '\n';
  }
  // The line end a cut line lacks, then the line in one write, both under the lock.
  int error = cut ? AppendAll(files, fd, "\n") : 0;
  if (error == 0) error = AppendAll(files, fd, line);
  if (error != 0) {
    // What part of the line went in is taken out again, so that it never
    // stands as a line cut short; where that fails too, the reader skips it.
    files.Truncate(fd, status.size);
    return {Failure("cannot write the journal", path, error)};
  }
  if (sync == LineSync::Later) return {"", true};
  if (const int error = files.Sync(fd); error != 0) return {Failure("cannot sync the journal", path, error), true};
  // The names made: the file's (an empty file may be new), and each directory's.
  std::vector<std::string> directories;
  if (status.size == 0) directories.push_back(ParentOf(path));
  for (auto it = made.rbegin(); it != made.rend(); ++it) directories.push_back(ParentOf(*it));
  for (const std::string& directory : directories) {
    if (const int error = files.SyncDirectory(directory); error != 0) {
      return {Failure("cannot sync the directory", directory, error), true};
    }
  }
  return {"", true};
}

JournalReading ReadJournalFromEnd(FileSystem& files, const std::string& path,
                                  const std::function<bool(std::string_view)>& feed) {
  int fd = -1;
  if (const int error = files.Open(path, OpenMode::Read, 0, fd); error != 0) {
    if (error == ENOENT) return {true, ""};
    return {false, Failure("cannot open the journal", path, error)};
  }
  const OpenJournal journal(files, fd);
  FileStatus status;
  if (const int error = files.Status(fd, status); error != 0) {
    return {false, Failure("cannot read the journal", path, error)};
  }
  if (status.kind == FileKind::Directory) return {false, Failure("cannot read the journal", path, EISDIR)};
  // Lines appended meanwhile are after the end read from: they are newer
  // than anything the reading is about.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(status.size, kJournalBlockBytes)));
  for (std::uint64_t end = status.size; end > 0;) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(end, block.size()));
    const std::uint64_t start = end - size;
    for (std::size_t got = 0; got < size;) {
      std::size_t done = 0;
      if (const int error = files.ReadAt(fd, std::span(block.data() + got, size - got), start + got, done);
          error != 0) {
        return {false, Failure("cannot read the journal", path, error)};
      }
      // Appends never shrink the journal: a file that ends sooner was cut
      // by another program while read.
      if (done == 0) return {false, PrintableText(path) + " was cut short while it was read"};
      got += done;
    }
    if (!feed(std::string_view(reinterpret_cast<const char*>(block.data()), size))) return {};
    end = start;
  }
  return {};
}

}  // namespace dbdel
