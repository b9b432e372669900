// The journal on the file seam (pc/file_system.h): a line appended whole and
// durably, and the journal read in blocks from its end. The lines themselves are
// journal_event.h's; this module only moves bytes.
//
// Appending. The directories on the way that are missing are made, mode
// 0700, and the file, mode 0600 (less the umask). The journal is opened for
// appending (never through a symbolic link) and held under its exclusive
// lock, waiting while another program holds it, so that lines of two
// programs never interleave. A journal that does not end in a line end (a
// line cut short by a crash) gets one first; the line follows in one write.
// A write that fails leaves the journal cut back to the size it had.
// The line is then synced, and so is every directory that got a new name:
// the journal's own when the file was new, and the parent of each directory
// made. Only then is the line there for certain.
//
// A journal that is not a regular file (a symbolic link, a FIFO, a device)
// is refused by every reading and writing, and opened without waiting for
// a FIFO's other end; a journal that is the list itself (same device and
// inode) is refused where the caller names the list.
//
// The lock is tried again every kLockRetryMs while another program
// holds it: until the deadline, where a JournalWait gives a clock, as
// DBList's lock is; without one, as long as it takes. An ending signal
// (SIGINT, SIGTERM, SIGHUP) that is held back and pending ends the wait at
// once (EINTR), so that a run waiting with its signals held still ends.
//
// A failure is told in plain words, naming the step, the path (in its
// printable form) and the system's reason: "cannot open the journal
// /home/u/.local/state/dbdel/journal: Not a directory".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/file_system.h"

namespace dbdel {

// The permission bits of the journal and of the directories made for it.
inline constexpr std::uint32_t kJournalFileMode = 0600;
inline constexpr std::uint32_t kJournalDirectoryMode = 0700;
// The bytes a reading of the journal asks for at a time.
inline constexpr std::size_t kJournalBlockBytes = std::size_t{64} * 1024;

// The message of a lock not had by the deadline, after "dbdel: ".
inline constexpr std::string_view kJournalInUse = "the journal is in use by another program";

// How long a lock another program holds is waited for.
struct JournalWait {
  std::function<long()> now_ms;       // a monotonic clock; none: as long as it takes
  std::function<void(int)> sleep_ms;  // waits that many milliseconds (with now_ms)
  long deadline_ms = 0;               // on now_ms's clock: the last try
};

// How an append ended.
struct JournalAppend {
  std::string failure;    // why the line is not there for certain; empty when it is
  bool appended = false;  // the line was written whole, though perhaps not made durable
};

// Whether an append makes its line durable before it returns, or leaves
// that to the system (a line whose loss the reader can tell, as a removal's
// outcome line: without it the removal reads as cut off, and the file then
// tells what was done).
enum class LineSync { Durable, Later };

// Appends line, one whole line with its line end, to the journal at path
// (an absolute path) and, unless told Later, makes it durable. list:
// DBList's identity, where the caller has it open (a journal that is that
// file is refused).
JournalAppend AppendJournalLine(FileSystem& files, const std::string& path, std::string_view line,
                                LineSync sync = LineSync::Durable, const JournalWait& wait = {},
                                const FileIdentity* list = nullptr);

// How a reading of the journal ended.
struct JournalReading {
  bool missing = false;  // there is no journal: nothing was fed
  std::string failure;   // why it could not be read to its end; empty when it was
};

// Hands the journal's bytes to feed from its end back to its start, in
// blocks of at most kJournalBlockBytes, each the part just before the one
// fed before it and good only during the call, until feed returns false or
// the start is fed. A journal that is not there (ENOENT) is missing; any
// other failure is told.
JournalReading ReadJournalFromEnd(FileSystem& files, const std::string& path,
                                  const std::function<bool(std::string_view)>& feed);

// The journal held open and locked for a whole run (the undo's): read, then
// appended to, with no other program's line in between.
class HeldJournal {
 public:
  HeldJournal(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~HeldJournal();
  HeldJournal(const HeldJournal&) = delete;
  HeldJournal& operator=(const HeldJournal&) = delete;

  // Opens the journal that is there for reading and appending, and takes
  // its lock. Empty, or the failure; missing when there is no journal (then
  // nothing is held). in_use: the wait ended with the lock another's.
  // list: DBList's identity where the caller has it open (refused).
  std::string Open(const JournalWait& wait, const FileIdentity* list, bool& missing, bool& in_use);
  // The file's status as opened.
  const FileStatus& status() const { return status_; }
  // Hands the journal's bytes to feed from its end back, as
  // ReadJournalFromEnd does.
  JournalReading ReadFromItsEnd(const std::function<bool(std::string_view)>& feed);
  // Appends one whole line and makes it durable.
  JournalAppend Append(std::string_view line);

 private:
  FileSystem& files_;
  std::string path_;
  int fd_ = -1;
  FileStatus status_;
};

}  // namespace dbdel
