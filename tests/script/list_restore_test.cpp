// DBList's bytes for an undo through the file double: what is read, the
// writes in place each synced before the next, and the file made again
// under a temporary name, linked without replacing anything.
#include "script/list_restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "records/record_test_helpers.h"
#include "support/file_double.h"
#include "support/files.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::FileDouble;
using testing::FileOp;

// The umask set for a test, and put back after it.
class Umask {
 public:
  // ::umask sets the new mask and returns the old one, so a single call does both. The destructor
  // puts the old mask back even when an assertion leaves the test early, since the mask belongs to
  // the whole process and would reach later tests.
  explicit Umask(mode_t mask) : before_(::umask(mask)) {}
  ~Umask() { ::umask(before_); }
  // A copy would put the mask back a second time, at the end of its own life.
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t before_;
};

// The temporary name these tests give.
const std::string kTemporary = "DBList.undo-0123456789abcdef";

ListToMake ListOf(std::string_view bytes, std::uint32_t mode) {
  return {bytes, {mode, std::nullopt, std::nullopt}, "DBList", kTemporary};
}

// DBList open as the undo holds it: its descriptor taken by the record layer.
RecordFile OpenList(FileDouble& files) {
  int fd = -1;
  EXPECT_EQ(files.Open("DBList", OpenMode::ReadWrite, 0, fd), 0);
  RecordFile list;
  EXPECT_EQ(AdoptRecordFile(list, "DBList", fd, 15), std::nullopt);
  return list;
}

TEST(ListRestore, ReadsWhatIsOnDisk) {
  testing::Pc pc;
  testing::WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO"}));
  FileDouble& files = pc.files;
  RecordFile list = OpenList(files);
  ListOnDisk disk;
  EXPECT_EQ(ReadListOnDisk(list, 2, true, disk), "");
  const Bytes bytes = testing::ReadFileBytes("DBList");
  EXPECT_TRUE(disk.exists);
  ASSERT_TRUE(disk.header && disk.record);
  EXPECT_TRUE(std::equal(disk.header->begin(), disk.header->end(), bytes.begin()));
  EXPECT_TRUE(std::equal(disk.record->begin(), disk.record->end(), bytes.begin() + 30));
  EXPECT_EQ(disk.bytes, std::string(bytes.begin(), bytes.end()));
  // A record past the end, or cut by it, is not there.
  ListOnDisk past;
  EXPECT_EQ(ReadListOnDisk(list, 3, false, past), "");
  EXPECT_FALSE(past.record);
  EXPECT_FALSE(past.bytes) << "not asked for";
  testing::WriteFileBytes("DBList", Bytes(40, 1));
  ListOnDisk cut;
  EXPECT_EQ(ReadListOnDisk(list, 2, true, cut), "");
  EXPECT_TRUE(cut.header);
  EXPECT_FALSE(cut.record);
  EXPECT_EQ(cut.bytes, std::string(40, '\1'));
  files.FailEvery(FileOp::Read, EIO);
  EXPECT_EQ(ReadListOnDisk(list, 2, false, past), "cannot read DBList: Input/output error");
  files.FailWhen({});
  files.FailNth(FileOp::Read, "DBList", 2, EIO);
  EXPECT_EQ(ReadListOnDisk(list, 2, true, past), "cannot read DBList: Input/output error") << "the whole file's read";
  files.FailWhen({});
  files.FailEvery(FileOp::Status, EIO);
  EXPECT_EQ(ReadListOnDisk(list, 2, false, past), "cannot read DBList: Input/output error");
  files.FailWhen({});
  EXPECT_EQ(CloseRecordFile(list, HeaderAtClose::Leave), std::nullopt);
}

TEST(ListRestore, InPlaceEachWriteSyncedBeforeTheNext) {
  testing::Pc pc;
  testing::WriteFileBytes("DBList", Bytes(60, 0xEE));
  FileDouble& files = pc.files;
  RecordFile list = OpenList(files);
  files.ClearLog();
  std::vector<std::vector<std::string>> seen;  // the log at each call between writes
  std::size_t written = 0;
  const std::vector<ListWrite> writes = {{2, 4, "bcdefghijkl"}, {2, 0, "aaaa"}, {0, 0, std::string(15, 'h')}};
  EXPECT_EQ(WriteInPlace(list, writes, written, [&] { seen.push_back(files.DescribedLog()); }), "");
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{"write DBList @34+11", "sync DBList", "write DBList @30+4",
                                                            "sync DBList", "write DBList @0+15", "sync DBList"}));
  // Called after each durable write but the last.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].size(), 2u);
  EXPECT_EQ(seen[1].size(), 4u);
  const Bytes bytes = testing::ReadFileBytes("DBList");
  EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 45), "aaaabcdefghijkl");

  // Each failure in plain words, with the writes made durable before it counted.
  struct Case {
    FileOp op;
    int nth, fault;
    const char* said;
    std::size_t written;
  };
  const Case cases[] = {
      {FileOp::Sync, 0, EIO, "cannot sync DBList: Input/output error", 0},
      {FileOp::Write, 1, ENOSPC, "cannot write DBList: No space left on device", 1},
      {FileOp::Write, 2, EIO, "cannot write DBList: Input/output error", 2},
      {FileOp::Write, 0, testing::kShortTransfer, "cannot write DBList: Input/output error", 0},
  };
  for (const Case& c : cases) {
    files.FailNth(c.op, "DBList", c.nth, c.fault);
    EXPECT_EQ(WriteInPlace(list, writes, written), c.said);
    EXPECT_EQ(written, c.written) << c.said;
    files.FailWhen({});
  }
  EXPECT_EQ(CloseRecordFile(list, HeaderAtClose::Leave), std::nullopt);
}

TEST(ListRestore, MadeAgainWithItsModeWhateverTheUmask) {
  testing::TempDir dir;
  const Umask umask(077);
  FileDouble files;
  const std::string list = "the whole list's bytes";
  const MakeAgainResult made = MakeListAgain(files, ListOf(list, 0664));
  EXPECT_EQ(made.outcome, MadeAgain::Made) << made.failure;
  const Bytes bytes = testing::ReadFileBytes("DBList");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), list);
  EXPECT_EQ(testing::ModeOf("DBList"), 0664u);
  EXPECT_FALSE(testing::FileThere(kTemporary));
  struct stat st {};
  ASSERT_EQ(::stat("DBList", &st), 0);
  EXPECT_EQ(made.identity, (FileIdentity{st.st_dev, st.st_ino}));
  const std::string t = kTemporary;
  EXPECT_EQ(files.DescribedLog(),
            (std::vector<std::string>{"open " + t, "set-permissions " + t, "write " + t + " @0+22", "sync " + t,
                                      "status " + t, "close " + t, "link DBList", "delete " + t, "sync-directory .",
                                      "lstat DBList"}));
}

TEST(ListRestore, MadeAgainNeverReplacesAFileNorUsesOneThatIsThere) {
  {
    testing::TempDir dir;
    testing::WriteFileBytes("DBList", Bytes{1, 2, 3});
    FileDouble files;
    EXPECT_EQ(MakeListAgain(files, ListOf("new bytes", 0644)).outcome, MadeAgain::NameTaken);
    EXPECT_EQ(testing::ReadFileBytes("DBList"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(testing::FileThere(kTemporary));
  }
  // A temporary name another program made first, as a file or as a
  // symbolic link to one, is never opened: its file stays as it was.
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a symbolic link" : "a file");
    testing::TempDir dir;
    testing::WriteFileBytes("planted", Bytes{7});
    if (link) {
      ASSERT_EQ(::symlink("planted", kTemporary.c_str()), 0);
    } else {
      testing::WriteFileBytes(kTemporary, Bytes{7});
    }
    FileDouble files;
    const MakeAgainResult made = MakeListAgain(files, ListOf("new bytes", 0644));
    EXPECT_EQ(made.outcome, MadeAgain::Failed);
    EXPECT_EQ(made.failure, "cannot create " + kTemporary + ": File exists");
    EXPECT_EQ(testing::ReadFileBytes("planted"), Bytes{7});
    EXPECT_FALSE(testing::FileThere("DBList"));
  }
}

TEST(ListRestore, WithoutHardLinksTheFileIsRenamedToItsNameNeverOverAFile) {
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "DBList there" : "no DBList");
    testing::TempDir dir;
    if (taken) testing::WriteFileBytes("DBList", Bytes{1});
    FileDouble files;
    files.FailEvery(FileOp::Link, EPERM);
    const MakeAgainResult made = MakeListAgain(files, ListOf("bytes", 0600));
    EXPECT_EQ(made.outcome, taken ? MadeAgain::NameTaken : MadeAgain::Made) << made.failure;
    const Bytes expected = taken ? Bytes{1} : Bytes{'b', 'y', 't', 'e', 's'};
    EXPECT_EQ(testing::ReadFileBytes("DBList"), expected);
    EXPECT_FALSE(testing::FileThere(kTemporary));
  }
}

TEST(ListRestore, MadeAgainWithTheRemovedListsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  testing::TempDir dir;
  FileDouble files;
  ListToMake list = ListOf("bytes", 0640);
  list.mode.owner = 4242;
  list.mode.group = 4343;
  ASSERT_EQ(MakeListAgain(files, list).outcome, MadeAgain::Made);
  struct stat st {};
  ASSERT_EQ(::stat("DBList", &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ListRestore, AFailureLeavesNoFileAndNoTemporaryName) {
  for (const FileOp op : {FileOp::Open, FileOp::SetPermissions, FileOp::Write, FileOp::Sync, FileOp::Status,
                          FileOp::Close, FileOp::Link}) {
    SCOPED_TRACE(testing::OpName(op));
    testing::TempDir dir;
    FileDouble files;
    files.FailEvery(op, op == FileOp::Write ? ENOSPC : EIO);
    const MakeAgainResult made = MakeListAgain(files, ListOf("bytes", 0644));
    EXPECT_EQ(made.outcome, MadeAgain::Failed);
    EXPECT_FALSE(made.failure.empty());
    EXPECT_FALSE(testing::FileThere("DBList"));
    EXPECT_FALSE(testing::FileThere(kTemporary));
  }
}

TEST(ListRestore, TemporaryNamesCannotBeGuessedAndAreKnownAgain) {
  const std::string first = TemporaryListName("DBList");
  const std::string second = TemporaryListName("DBList");
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsTemporaryListName(first, "DBList"));
  for (const std::string_view other :
       {"DBList", "DBList.undo-", "DBList.undo-0123456789abcdeg", "DBList.undo-0123456789abcdef0",
        "../DBList.undo-0123456789abcdef", "DBList.undo-0123456789ABCDEF", "dblist.undo-0123456789abcdef"}) {
    EXPECT_FALSE(IsTemporaryListName(other, "DBList")) << other;
  }
}

}  // namespace
}  // namespace dbdel
