// DOS file services: names, codes, the read-only rule, links, file objects
// and the pending I/O result; positions past 4 GiB, the block read, the
// lock and file identity.
#include "pc/dos_files.h"
#include "support/file_double.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "pc/machine.h"
#include "support/files.h"
#include "support/lock_holder.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::Bytes;

class DosFilesTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session{host, files};
};

TEST(DosCodes, ErrnoMapsToDosCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {{0, 0},     {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EROFS, 5},  {ELOOP, 5},
               {EBADF, 6}, {ENOSPC, 39}, {EIO, 31},    {ENOMEM, 8}, {EBUSY, 32}, {EAGAIN, 32}};
  for (const auto& c : cases) EXPECT_EQ(DosCodeFromErrno(c.error), c.code) << "errno " << c.error;
}

// The name on disk a DOS name stands for, or the directory read's errno.
std::string Resolved(std::string_view name) {
  std::string path;
  const int error = ResolveDosName(name, path);
  return error == 0 ? path : "error " + std::to_string(error);
}

TEST_F(DosFilesTest, NamesMatchCaseInsensitivelyExactFirst) {
  testing::WriteFileBytes("dblist", {1});
  EXPECT_EQ(Resolved("DBList"), "dblist");
  testing::WriteFileBytes("DBList", {2});
  EXPECT_EQ(Resolved("DBList"), "DBList");
  EXPECT_EQ(Resolved("CONTROL"), "CONTROL");  // none there: the name itself

  std::uint16_t handle = 0;
  ASSERT_EQ(DosOpen("DBLIST", kDosReadWrite, handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(DosClose(handle), kDosInvalidHandle);
}

// A directory that cannot be read may hold the name in another spelling:
// the name is not taken for missing, and every service by name says so.
TEST_F(DosFilesTest, ADirectoryThatCannotBeReadIsAReadFault) {
  testing::WriteFileBytes("dblist", {1});
  files.FailEvery(testing::FileOp::ReadDirectory, EIO);
  EXPECT_EQ(Resolved("DBList"), "error " + std::to_string(EIO));
  EXPECT_EQ(Resolved("dblist"), "dblist");  // the exact name needs no directory read
  std::uint16_t handle = 0;
  FileIdentity identity;
  FileStatus status;
  EXPECT_EQ(DosOpen("DBList", kDosReadWrite, handle), kDosReadFault);
  EXPECT_EQ(DosExtendedError(), EIO);
  EXPECT_EQ(DosCreate("DBList", handle), kDosReadFault);
  EXPECT_EQ(DosDelete("DBList"), kDosReadFault);
  EXPECT_EQ(DosNameIdentity("DBList", identity), kDosReadFault);
  EXPECT_EQ(DosNameStatus("DBList", LinkRule::Describe, status), kDosReadFault);
  EXPECT_TRUE(testing::FileThere("dblist"));
  EXPECT_FALSE(testing::FileThere("DBList"));
}

TEST_F(DosFilesTest, OpenFailuresGiveDosCodes) {
  std::uint16_t handle = 0;
  EXPECT_EQ(DosOpen("MISSING", kDosReadWrite, handle), kDosFileNotFound);
  EXPECT_EQ(DosOpen("sub/FILE", kDosReadWrite, handle), kDosPathNotFound);
  testing::WriteFileBytes("RO", {1});
  testing::SetReadOnly("RO", true);
  EXPECT_EQ(DosOpen("RO", kDosReadWrite, handle), kDosAccessDenied);  // also for root
  ASSERT_EQ(DosOpen("RO", kDosReadOnly, handle), 0);
  DosClose(handle);
  EXPECT_EQ(DosDelete("RO"), kDosAccessDenied);
  EXPECT_EQ(DosDelete("MISSING"), kDosFileNotFound);
}

TEST_F(DosFilesTest, CreateNeverFollowsALink) {
  testing::WriteFileBytes("target", {7, 7});
  ASSERT_EQ(::symlink("target", "REPORT.TXT"), 0);
  std::uint16_t handle = 0;
  EXPECT_EQ(DosCreate("REPORT.TXT", handle), kDosAccessDenied);
  EXPECT_EQ(testing::ReadFileBytes("target"), (Bytes{7, 7}));
}

TEST_F(DosFilesTest, CreateReplacesTheFileOfThatNameInAnyCase) {
  testing::WriteFileBytes("report.txt", {1, 2, 3});
  std::uint16_t handle = 0;
  ASSERT_EQ(DosCreate("REPORT.TXT", handle), 0);
  const Bytes data{9};
  std::uint16_t done = 0;
  EXPECT_EQ(DosWrite(handle, data, done), 0);
  EXPECT_EQ(done, 1);
  DosClose(handle);
  EXPECT_EQ(testing::ReadFileBytes("report.txt"), data);
  EXPECT_FALSE(testing::FileThere("REPORT.TXT"));
}

TEST_F(DosFilesTest, FileObjectsTransferWholeRecords) {
  testing::WriteFileBytes("DATA", Bytes(100, 0xAB));
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(FileSizeRecords(f), 6);  // the last 10 bytes are not a record
  std::uint8_t buffer[15] = {};
  std::uint16_t done = 9;
  SeekFile(f, 6);
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(done, 0);  // only the 10-byte tail is left
  SeekFile(f, 5);
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(IoResult(), 0);
  CloseFile(f);
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(DosFilesTest, FailuresStayPendingUntilQueried) {
  FileObject f;
  AssignFile(f, "MISSING");
  ResetFile(f, 10);
  std::uint8_t buffer[10];
  std::uint16_t done = 0;
  BlockRead(f, buffer, 1, done);  // 103: not open; the first failure stays
  CloseFile(f);
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  EXPECT_EQ(IoResult(), 0);
  CloseFile(f);
  EXPECT_EQ(IoResult(), kRtFileNotOpen);
}

TEST_F(DosFilesTest, InjectedFaultsFailOneCall) {
  testing::WriteFileBytes("DATA", Bytes(30, 1));
  int calls = 0;
  files.FailWhen(
      [&](const testing::FileCallRecord& call) { return call.op == testing::FileOp::Read && calls++ == 0 ? EIO : 0; });
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  std::uint8_t buffer[15];
  std::uint16_t done = 0;
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(IoResult(), 31);
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(done, 1);
  files.FailEvery(testing::FileOp::Write, testing::kShortTransfer);
  BlockWrite(f, buffer, 1, done);
  EXPECT_EQ(done, 0);  // 7 of 15 bytes: no whole record
  EXPECT_EQ(IoResult(), 0);
}

// Makes name a sparse file of size bytes; false where the file system cannot.
bool SparseFile(const std::string& name, std::uint64_t size) {
  std::error_code error;
  std::filesystem::resize_file(name, size, error);
  return !error;
}

TEST_F(DosFilesTest, PositionsAndSizesPast4GiBAreNotCut) {
  testing::WriteFileBytes("BIG", {});
  constexpr std::uint64_t kSize = (1ull << 32) + 1000;  // 4 GiB and a bit: 286331219 records of 15
  if (!SparseFile("BIG", kSize)) GTEST_SKIP() << "no sparse files of 4 GiB here";
  FileObject f;
  AssignFile(f, "BIG");
  ResetFile(f, 15);
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(FileSizeRecords(f), static_cast<std::int64_t>(kSize / 15));
  // The last record lies past 4 GiB; cut to 32 bits its position would be
  // that of record 17 (byte 255) and the write would land there.
  const std::int64_t last = static_cast<std::int64_t>(kSize / 15) - 1;
  const Bytes record(15, 0xC3);
  std::uint16_t done = 0;
  SeekFile(f, last);
  BlockWrite(f, record, 1, done);
  EXPECT_EQ(done, 1);
  Bytes back(15);
  SeekFile(f, last);
  BlockRead(f, back, 1, done);
  EXPECT_EQ(back, record);
  EXPECT_EQ(IoResult(), 0);
  CloseFile(f);

  const int fd = ::open("BIG", O_RDONLY);
  ASSERT_GE(fd, 0);
  Bytes at(15);
  EXPECT_EQ(::pread(fd, at.data(), at.size(), static_cast<off_t>(last) * 15), 15);
  EXPECT_EQ(at, record);
  EXPECT_EQ(::pread(fd, at.data(), at.size(), (static_cast<off_t>(last) * 15) % (1ll << 32)), 15);
  EXPECT_EQ(at, Bytes(15, 0)) << "the record also went to its position cut to 32 bits";
  ::close(fd);
}

TEST_F(DosFilesTest, PositionsNoFileReachesMoveNothing) {
  testing::WriteFileBytes("DATA", Bytes(30, 1));
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  for (const std::int64_t record : {std::int64_t{-1}, INT64_MIN, INT64_MAX / 2}) {
    SCOPED_TRACE(record);
    Bytes buffer(15, 9);
    std::uint16_t done = 7;
    SeekFile(f, record);
    BlockRead(f, buffer, 1, done);
    EXPECT_EQ(done, 0);
    BlockWrite(f, buffer, 1, done);
    EXPECT_EQ(done, 0);
    std::size_t records = 7;
    ReadRecords(f, buffer, records);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(IoResult(), 0);
  }
  CloseFile(f);
  EXPECT_EQ(testing::ReadFileBytes("DATA"), Bytes(30, 1));
}

TEST_F(DosFilesTest, ReadRecordsTakesWholeRecordsInOneCall) {
  // 10000 records and a 7-byte tail: far more than a 16-bit count can move.
  Bytes data(10000 * 15 + 7);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  testing::WriteFileBytes("DATA", data);
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  Bytes block(20000 * 15 + 14);  // room for more than there is; the 14 bytes are no record
  std::size_t done = 0;
  SeekFile(f, 1);
  ReadRecords(f, block, done);
  EXPECT_EQ(done, 9999u);  // records 1 to 9999; the tail is not a record
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 9999 * 15), Bytes(data.begin() + 15, data.end() - 7));
  EXPECT_EQ(IoResult(), 0);
  // One open and one read for the whole block, and one more that finds the
  // end of the file (the name's look-up and the open's check aside).
  std::vector<std::string> calls;
  for (const testing::FileCallRecord& call : files.log()) {
    if (call.op == testing::FileOp::Open || call.op == testing::FileOp::Read) calls.push_back(Describe(call));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"open DATA", "read DATA @15+300000", "read DATA @150007+150008"}));

  // A block that the buffer bounds, then the rest from where it stopped.
  SeekFile(f, 0);
  Bytes small(4 * 15 + 3);
  ReadRecords(f, small, done);
  EXPECT_EQ(done, 4u);
  ReadRecords(f, small, done);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(small[0], data[4 * 15]);
  SeekFile(f, 10000);
  ReadRecords(f, small, done);
  EXPECT_EQ(done, 0u);  // only the tail is left
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(DosFilesTest, ReadRecordsFaults) {
  testing::WriteFileBytes("DATA", Bytes(11 * 15, 2));
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  Bytes block(10 * 15);
  std::size_t done = 9;
  files.FailEvery(testing::FileOp::Read, EIO);
  SeekFile(f, 1);
  ReadRecords(f, block, done);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(IoResult(), 31);
  files.FailEvery(testing::FileOp::Read, testing::kShortTransfer);
  SeekFile(f, 1);
  ReadRecords(f, block, done);
  EXPECT_EQ(done, 5u);  // half the bytes: 5 whole records
  EXPECT_EQ(IoResult(), 0);
  files.FailWhen(nullptr);
  CloseFile(f);
  ReadRecords(f, block, done);
  EXPECT_EQ(IoResult(), kRtFileNotOpen);
}

// Each service is one call of the seam, on the file as the disk names it,
// at the byte position of the record.
TEST_F(DosFilesTest, EachServiceIsOneCallOfTheSeamAtItsPosition) {
  testing::WriteFileBytes("DATA", Bytes(45, 3));
  FileObject f;
  AssignFile(f, "data");
  ResetFile(f, 15);
  std::uint8_t buffer[15];
  std::uint16_t done = 0;
  SeekFile(f, 2);
  BlockRead(f, buffer, 1, done);
  BlockWrite(f, buffer, 1, done);  // at the end: byte 45
  CloseFile(f);
  EXPECT_EQ(files.DescribedLog(),
            (std::vector<std::string>{"lstat data", "read-directory .", "open DATA", "status DATA", "read DATA @30+15",
                                      "write DATA @45+15", "close DATA"}));
}

TEST_F(DosFilesTest, LockIsHeldAgainstOtherOpensAndGoesWithTheHandle) {
  testing::WriteFileBytes("DBList", Bytes(30, 0));
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  ASSERT_EQ(DosOpen("DBList", kDosReadWrite, first), 0);
  ASSERT_EQ(DosOpen("DBList", kDosReadWrite, second), 0);
  EXPECT_EQ(DosLockFile(first), kDosOk);
  // The lock belongs to the first open, not to the process: the second open
  // is refused it, and closing the second leaves it held.
  EXPECT_EQ(DosLockFile(second), kDosLockViolation);
  EXPECT_EQ(DosClose(second), 0);
  ASSERT_EQ(DosOpen("DBList", kDosReadWrite, second), 0);
  EXPECT_EQ(DosLockFile(second), kDosLockViolation);
  EXPECT_EQ(DosClose(first), 0);
  EXPECT_EQ(DosLockFile(second), kDosOk);
  DosClose(second);
  EXPECT_EQ(DosLockFile(second), kDosInvalidHandle);
}

TEST_F(DosFilesTest, LockHeldByAnotherProcess) {
  testing::WriteFileBytes("DBList", Bytes(30, 0));
  testing::LockHolder other("DBList");
  ASSERT_TRUE(other.holds());
  FileObject f;
  AssignFile(f, "DBList");
  ResetFile(f, 15);
  EXPECT_EQ(LockFile(f), kDosLockViolation);
  other.Release();
  EXPECT_EQ(LockFile(f), kDosOk);
  CloseFile(f);
  EXPECT_EQ(LockFile(f), kRtFileNotOpen);
}

TEST_F(DosFilesTest, LockFailuresTellHeldFromCannotLockHere) {
  testing::WriteFileBytes("DBList", Bytes(30, 0));
  const struct {
    int error;
    int code;
  } cases[] = {{EAGAIN, kDosLockViolation},   {EACCES, kDosLockViolation},       {ENOLCK, kDosInvalidFunction},
               {EINVAL, kDosInvalidFunction}, {EOPNOTSUPP, kDosInvalidFunction}, {EIO, 31}};
  std::uint16_t handle = 0;
  ASSERT_EQ(DosOpen("DBList", kDosReadWrite, handle), 0);
  for (const auto& c : cases) {
    files.FailEvery(testing::FileOp::Lock, c.error);
    EXPECT_EQ(DosLockFile(handle), c.code) << "errno " << c.error;
  }
}

TEST_F(DosFilesTest, IdentityTellsWhetherTheNameStillNamesTheOpenFile) {
  testing::WriteFileBytes("DBList", Bytes(30, 0));
  FileObject f;
  AssignFile(f, "DBList");
  ResetFile(f, 15);
  FileIdentity open;
  FileIdentity named;
  ASSERT_EQ(FileObjectIdentity(f, open), 0);
  ASSERT_EQ(DosNameIdentity("DBLIST", named), 0);  // DOS names in any case
  EXPECT_EQ(open, named);

  // Another file put in its place under the same name.
  testing::WriteFileBytes("DBList.new", Bytes(30, 0));
  ASSERT_EQ(std::rename("DBList.new", "DBList"), 0);
  ASSERT_EQ(DosNameIdentity("DBList", named), 0);
  EXPECT_NE(open, named);
  FileIdentity still;
  ASSERT_EQ(FileObjectIdentity(f, still), 0);
  EXPECT_EQ(still, open);

  ASSERT_EQ(::unlink("DBList"), 0);
  EXPECT_EQ(DosNameIdentity("DBList", named), kDosFileNotFound);
  files.FailEvery(testing::FileOp::Status, EIO);
  EXPECT_EQ(FileObjectIdentity(f, still), 31);
  files.FailWhen(nullptr);
  CloseFile(f);
  EXPECT_EQ(FileObjectIdentity(f, still), kRtFileNotOpen);
}

}  // namespace
}  // namespace dbdel
