// The journal on the file seam: its directories and file made with their
// modes, a line end put before a line when the last was cut short, every
// line whole when two processes append at once, the calls in their order
// (the line synced, then each new name), a failed write taken out again;
// and the journal read in blocks from its end, a missing one told apart
// from one that cannot be read.
#include "journal/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hosts/posix_files/posix_file_system.h"
#include "support/file_double.h"
#include "support/files.h"
#include "support/list_and_journal.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::FileOp;
using testing::ModeOf;
using testing::ReadFileText;

TEST(AppendJournalLine, MakesWhatIsMissingWithItsModesAndSyncsEachNewName) {
  testing::TempDir dir;
  const mode_t mask = ::umask(022);
  testing::FileDouble files;
  const JournalAppend first = AppendJournalLine(files, "state/dbdel/journal", "{\"a\": 1}\n");
  ::umask(mask);
  EXPECT_EQ(first.failure, "");
  EXPECT_TRUE(first.appended);
  EXPECT_EQ(ReadFileText("state/dbdel/journal"), "{\"a\": 1}\n");
  EXPECT_EQ(ModeOf("state"), 0700u);
  EXPECT_EQ(ModeOf("state/dbdel"), 0700u);
  EXPECT_EQ(ModeOf("state/dbdel/journal"), 0600u);
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{
                                      "open state/dbdel/journal",
                                      "make-directory state",
                                      "make-directory state/dbdel",
                                      "open state/dbdel/journal",
                                      "lock state/dbdel/journal",
                                      "status state/dbdel/journal",
                                      "append state/dbdel/journal @0+9",
                                      "sync state/dbdel/journal",
                                      "sync-directory state/dbdel",
                                      "sync-directory state",
                                      "sync-directory .",
                                      "close state/dbdel/journal",
                                  }));

  // Once it is there: one open, its last byte looked at, no name to sync.
  files.ClearLog();
  EXPECT_EQ(AppendJournalLine(files, "state/dbdel/journal", "{\"b\": 2}\n").failure, "");
  EXPECT_EQ(ReadFileText("state/dbdel/journal"), "{\"a\": 1}\n{\"b\": 2}\n");
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{
                                      "open state/dbdel/journal",
                                      "lock state/dbdel/journal",
                                      "status state/dbdel/journal",
                                      "read state/dbdel/journal @8+1",
                                      "append state/dbdel/journal @9+9",
                                      "sync state/dbdel/journal",
                                      "close state/dbdel/journal",
                                  }));
}

TEST(AppendJournalLine, EndsALineCutShortBeforeItsOwn) {
  testing::ListAndJournal scratch("journal");
  scratch.Append("{\"e");
  PosixFileSystem files;
  EXPECT_EQ(AppendJournalLine(files, "journal", "{}\n").failure, "");
  EXPECT_EQ(scratch.Journal(), "{\"e\n{}\n");
}

TEST(AppendJournalLine, TellsWhyInPlainWords) {
  testing::TempDir dir;
  testing::WriteFileBytes("file", Bytes{'x'});
  ASSERT_EQ(::mkdir("dir", 0700), 0);
  ASSERT_EQ(::symlink("file", "link"), 0);
  PosixFileSystem files;
  // A path through a regular file: what root meets where others meet EACCES.
  EXPECT_EQ(AppendJournalLine(files, "file/journal", "{}\n").failure,
            "cannot open the journal file/journal: Not a directory");
  EXPECT_EQ(AppendJournalLine(files, "dir", "{}\n").failure, "cannot open the journal dir: Is a directory");
  EXPECT_EQ(AppendJournalLine(files, "link", "{}\n").failure, "link is a symbolic link");
  EXPECT_EQ(AppendJournalLine(files, "dir/\x1b[2J", "{}\n").failure, "");  // a name of any bytes is kept
  testing::FileDouble failing;
  failing.FailEvery(FileOp::Sync, EIO);
  const JournalAppend unsynced = AppendJournalLine(failing, "dir/journal", "{}\n");
  EXPECT_EQ(unsynced.failure, "cannot sync the journal dir/journal: Input/output error");
  EXPECT_TRUE(unsynced.appended) << "written, though not made durable";
  failing.FailEvery(FileOp::MakeDirectory, EACCES);
  EXPECT_EQ(AppendJournalLine(failing, "new/journal", "{}\n").failure,
            "cannot make the directory new: Permission denied");
  failing.FailEvery(FileOp::Lock, ENOLCK);
  EXPECT_EQ(AppendJournalLine(failing, "dir/\x1b", "{}\n").failure,
            "cannot lock the journal dir/?: No locks available");
  EXPECT_FALSE(AppendJournalLine(failing, "dir/\x1b", "{}\n").appended);
  EXPECT_EQ(ReadFileText("file"), "x");
}

// A write that fails part way (a full disk) takes out what it put in: the
// journal is as it was, its cut last line too, so no line stands cut off.
TEST(AppendJournalLine, AFailedWriteLeavesTheJournalAsItWas) {
  testing::TempDir dir;
  for (const std::string& before : {std::string("{\"a\": 1}\n"), std::string("{\"e")}) {
    testing::WriteFileText("journal", before);
    testing::FileDouble files;
    int appends = 0;
    files.FailWhen([&appends](const testing::FileCallRecord& call) {
      if (call.op != FileOp::Append || call.length == 1) return 0;  // the line end a cut line lacks goes in
      return appends++ == 0 ? testing::kShortTransfer : ENOSPC;
    });
    const JournalAppend append = AppendJournalLine(files, "journal", "{\"b\": 2}\n");
    EXPECT_EQ(append.failure, "cannot write the journal journal: No space left on device");
    EXPECT_FALSE(append.appended);
    EXPECT_EQ(ReadFileText("journal"), before);
    EXPECT_EQ(files.DescribedLog().end()[-2], "truncate journal @" + std::to_string(before.size()));
  }
}

// Two processes append at once, many times: every line is whole, none lost.
TEST(AppendJournalLine, LinesOfProcessesAppendingAtOnceNeverInterleave) {
  testing::TempDir dir;
  constexpr int kLines = 300;
  const std::string lines[] = {"{\"w\": \"" + std::string(5000, 'a') + "\"}\n",
                               "{\"w\": \"" + std::string(7000, 'b') + "\"}\n"};
  std::vector<pid_t> children;
  for (const std::string& line : lines) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PosixFileSystem files;
      for (int i = 0; i < kLines; ++i) {
        if (!AppendJournalLine(files, "state/journal", line).failure.empty()) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = ReadFileText("state/journal");
  int counts[2] = {0, 0};
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end + 1 - at);
    ASSERT_TRUE(line == lines[0] || line == lines[1]) << "a line broken at byte " << at;
    ++counts[line == lines[1]];
    at = end + 1;
  }
  EXPECT_EQ(counts[0], kLines);
  EXPECT_EQ(counts[1], kLines);
}

TEST(ReadJournalFromEnd, HandsOverTheBytesInBlocksFromTheEndUntilToldToStop) {
  std::string text;
  for (int i = 0; text.size() < 3 * kJournalBlockBytes; ++i) text += "{\"n\": " + std::to_string(i) + "}\n";
  testing::ListAndJournal scratch("journal");
  scratch.Append(text);
  testing::FileDouble files;
  std::string read;
  std::size_t blocks = 0;
  const auto collect = [&](std::string_view block) {
    EXPECT_LE(block.size(), kJournalBlockBytes);
    read.insert(0, block);
    ++blocks;
    return true;
  };
  const JournalReading reading = ReadJournalFromEnd(files, "journal", collect);
  EXPECT_FALSE(reading.missing);
  EXPECT_EQ(reading.failure, "");
  EXPECT_EQ(read, text);
  EXPECT_EQ(blocks, 4u);
  for (const std::string& call : files.DescribedLog()) EXPECT_FALSE(call.starts_with("write")) << call;

  // Told to stop, it reads no further back.
  files.ClearLog();
  read.clear();
  EXPECT_EQ(ReadJournalFromEnd(files, "journal",
                               [&](std::string_view block) {
                                 read = block;
                                 return false;
                               })
                .failure,
            "");
  EXPECT_EQ(read, text.substr(text.size() - kJournalBlockBytes));
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{
                                      "open journal",
                                      "status journal",
                                      "read journal @" + std::to_string(text.size() - kJournalBlockBytes) + "+" +
                                          std::to_string(kJournalBlockBytes),
                                      "close journal",
                                  }));

  const auto none = [](std::string_view) {
    ADD_FAILURE() << "fed";
    return true;
  };
  EXPECT_TRUE(ReadJournalFromEnd(files, "none", none).missing);
  testing::WriteFileBytes("empty", Bytes{});
  EXPECT_EQ(ReadJournalFromEnd(files, "empty", none).failure, "");
  ASSERT_EQ(::mkdir("dir", 0700), 0);
  EXPECT_EQ(ReadJournalFromEnd(files, "journal/x", none).failure, "cannot open the journal journal/x: Not a directory");
  EXPECT_EQ(ReadJournalFromEnd(files, "dir", none).failure, "dir is not a regular file");
  files.FailNth(FileOp::Read, "journal", 1, EIO);
  read.clear();
  EXPECT_EQ(ReadJournalFromEnd(files, "journal", collect).failure,
            "cannot read the journal journal: Input/output error");
  EXPECT_EQ(read, text.substr(text.size() - kJournalBlockBytes));
  // A read that stops short is carried on; one that finds the end early was cut by another program.
  files.FailWhen(
      [](const testing::FileCallRecord& call) { return call.op == FileOp::Read ? testing::kShortTransfer : 0; });
  read.clear();
  EXPECT_EQ(ReadJournalFromEnd(files, "journal", collect).failure, "journal was cut short while it was read");
}

// A journal that is no regular file is refused by the reading, the
// appending and the undo's hold alike, at once: a FIFO with no writer
// never makes one wait, and a symbolic link is never gone through.
TEST(JournalFile, AJournalThatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing::TempDir dir;
  testing::WriteFileBytes("file", Bytes{'x', '\n'});
  ASSERT_EQ(::symlink("file", "link"), 0);
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  PosixFileSystem files;
  const auto none = [](std::string_view) {
    ADD_FAILURE() << "fed";
    return false;
  };
  for (const auto& [path, why] : {std::pair{"link", "is a symbolic link"}, {"fifo", "is not a regular file"}}) {
    SCOPED_TRACE(path);
    const std::string failure = std::string(path) + " " + why;
    EXPECT_EQ(ReadJournalFromEnd(files, path, none).failure, failure);
    EXPECT_EQ(AppendJournalLine(files, path, "{}\n").failure, failure);
    HeldJournal held(files, path);
    bool missing = true;
    bool in_use = true;
    EXPECT_EQ(held.Open({}, nullptr, missing, in_use), failure);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(in_use);
  }
  EXPECT_EQ(ReadFileText("file"), "x\n");
}

// The undo's hold: read, then lines appended under one lock, which another
// program's wait is ended by the deadline, and never by a line in between.
TEST(HeldJournal, ReadsAndAppendsUnderOneLockThatOthersWaitForUntilTheirDeadline) {
  testing::ListAndJournal scratch("journal");
  scratch.Append("a\nb");  // a cut line at the end
  PosixFileSystem files;
  HeldJournal held(files, "journal");
  bool missing = false;
  bool in_use = false;
  ASSERT_EQ(held.Open({}, nullptr, missing, in_use), "");
  std::string read;
  EXPECT_EQ(held.ReadFromItsEnd([&](std::string_view block) {
                  read.insert(0, block);
                  return true;
                })
                .failure,
            "");
  EXPECT_EQ(read, "a\nb");
  EXPECT_EQ(held.Append("c\n").failure, "");
  EXPECT_EQ(held.Append("d\n").failure, "");
  EXPECT_EQ(scratch.Journal(), "a\nb\nc\nd\n");

  long now = 0;
  std::vector<int> sleeps;
  JournalWait wait;
  wait.now_ms = [&now] { return now; };
  wait.sleep_ms = [&](int ms) {
    sleeps.push_back(ms);
    now += ms;
  };
  wait.deadline_ms = 250;
  EXPECT_EQ(AppendJournalLine(files, "journal", "e\n", LineSync::Durable, wait).failure, kJournalInUse);
  EXPECT_EQ(sleeps, (std::vector<int>{kLockRetryMs, kLockRetryMs, kLockRetryMs}));
  HeldJournal second(files, "journal");
  EXPECT_EQ(second.Open(wait, nullptr, missing, in_use), kJournalInUse);
  EXPECT_TRUE(in_use);
  EXPECT_EQ(scratch.Journal(), "a\nb\nc\nd\n");

  HeldJournal gone(files, "none");
  EXPECT_EQ(gone.Open({}, nullptr, missing, in_use), "");
  EXPECT_TRUE(missing);
  EXPECT_FALSE(testing::FileThere("none")) << "the undo's hold never makes a journal";
}

// A journal that is DBList itself, whose lock the caller holds, is refused
// before its lock is waited for.
TEST(AppendJournalLine, RefusesTheListItself) {
  testing::ListAndJournal scratch(Bytes(15, 0), "DBList");
  PosixFileSystem files;
  int fd = -1;
  ASSERT_EQ(files.Open("DBList", OpenMode::ReadWrite, 0, fd), 0);
  ASSERT_EQ(files.Lock(fd), 0);
  FileStatus status;
  ASSERT_EQ(files.Status(fd, status), 0);
  EXPECT_EQ(AppendJournalLine(files, "DBList", "{}\n", LineSync::Durable, {}, &status.identity).failure,
            "DBList is DBList itself");
  files.Close(fd);
  EXPECT_EQ(testing::ReadFileBytes("DBList"), Bytes(15, 0));
}

}  // namespace
}  // namespace dbdel
