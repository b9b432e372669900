// DOS file services: names, codes, the read-only rule, links, file objects
// and the pending I/O result.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"
#include "support/files.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::Bytes;

// Runs the DOS file calls against real files in a temporary directory and compares the returned
// codes, transfer counts and bytes on disk. Handle calls return their code directly; file object
// calls record a failure that IoResult hands over once and clears. The fixture gives each test a
// new directory, host and session, and the session, declared last, is destroyed first. Faults come
// from a hook that is told the kind of call.
class DosFilesTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::ScriptedHost host;
  MachineSession session{host};
};

TEST(DosCodes, ErrnoMapsToDosCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {{0, 0},        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5},
               {EROFS, 5},    {ELOOP, 5},  {EBADF, 6},   {ENOSPC, 39}, {EIO, 31}};
  for (const auto& c : cases) EXPECT_EQ(DosCodeFromErrno(c.error), c.code) << "errno " << c.error;
}

TEST_F(DosFilesTest, NamesMatchCaseInsensitivelyExactFirst) {
  testing::WriteFileBytes("dblist", {1});
  EXPECT_EQ(ResolveDosName("DBList"), "dblist");
  testing::WriteFileBytes("DBList", {2});
  EXPECT_EQ(ResolveDosName("DBList"), "DBList");
  EXPECT_EQ(ResolveDosName("CONTROL"), "CONTROL");  // none there: the name itself

  std::uint16_t handle = 0;
  ASSERT_EQ(DosOpen("DBLIST", kDosReadWrite, handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(DosClose(handle), kDosInvalidHandle);
}

TEST_F(DosFilesTest, OpenFailuresGiveDosCodes) {
  std::uint16_t handle = 0;
  EXPECT_EQ(DosOpen("MISSING", kDosReadWrite, handle), kDosFileNotFound);
  // For a missing directory open also sets ENOENT, which maps to 2, so code 3 must come from more
  // than the errno.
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
  // One byte remains where there were three: the old content is gone, and the file keeps its
  // lower-case name on disk.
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
  // Starts at 9 so that the 0 below shows the count was written.
  std::uint16_t done = 9;
  // 100 bytes hold 6 records of 15, numbered 0 to 5; record 6 would start at byte 90, where 10
  // bytes remain.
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
  // The query returns the failure of the open, not the later 103, and clears it, hence the 0 from
  // the next call.
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  EXPECT_EQ(IoResult(), 0);
  // With nothing pending, the same close now records its own failure.
  CloseFile(f);
  EXPECT_EQ(IoResult(), kRtFileNotOpen);
}

TEST_F(DosFilesTest, InjectedFaultsFailOneCall) {
  testing::WriteFileBytes("DATA", Bytes(30, 1));
  int calls = 0;
  // The counter rises only for reads, so the first read gets EIO and later ones go through. The
  // lambda holds calls by reference and must not run after this test returns.
  SetFileFaultHook([&](FileCall call) { return call == FileCall::Read && calls++ == 0 ? EIO : 0; });
  FileObject f;
  AssignFile(f, "DATA");
  ResetFile(f, 15);
  std::uint8_t buffer[15];
  std::uint16_t done = 0;
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(IoResult(), 31);
  BlockRead(f, buffer, 1, done);
  EXPECT_EQ(done, 1);
  SetFileFaultHook([](FileCall call) { return call == FileCall::Write ? kShortTransfer : 0; });
  BlockWrite(f, buffer, 1, done);
  EXPECT_EQ(done, 0);  // 7 of 15 bytes: no whole record
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace dbdel
