// The whole transfers and the exact-mode create on the file seam: a short
// write carried on, a failure passed on with what came before it, a write
// that moves nothing, and a mode the umask does not touch.
#include "pc/file_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/file_double.h"
#include "support/files.h"

namespace dbdel {
namespace {

using testing::FileOp;

// Halves the first `count` calls of op (a signal after some bytes came),
// fails the next with `then` (0: lets it go).
testing::FaultRule ShortThen(FileOp op, int count, int then) {
  return [op, count, then, seen = 0](const testing::FileCallRecord& call) mutable {
    if (call.op != op) return 0;
    ++seen;
    return seen <= count ? testing::kShortTransfer : seen == count + 1 ? then : 0;
  };
}

int OpenFile(testing::FileDouble& files, const std::string& name, OpenMode mode) {
  int fd = -1;
  EXPECT_EQ(files.Open(name, mode, 0644, fd), 0);
  return fd;
}

TEST(FileHelpers, ReadWholeStopsAtTheEndOrAFailureWithWhatCameBefore) {
  testing::TempDir dir;
  testing::WriteFileBytes("F", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The double's short read stands for a file that ends there (the read
  // that goes on finds nothing), so a short read ends a whole read too.
  const struct {
    const char* what;
    int shorts;
    int then;
    std::size_t asked;
    int error;
    std::size_t done;
  } cases[] = {
      {"all there", 0, 0, 8, 0, 8},
      {"more asked than the file holds", 0, 0, 16, 0, 10},
      {"a short read: the end", 1, 0, 8, 0, 4},
      {"a failure after a short read", 1, EIO, 8, EIO, 4},
      {"a failure at once", 0, EIO, 8, EIO, 0},
  };
  for (const auto& c : cases) {
    testing::FileDouble files;
    const int fd = OpenFile(files, "F", OpenMode::Read);
    files.FailWhen(ShortThen(FileOp::Read, c.shorts, c.then));
    std::vector<std::uint8_t> buffer(c.asked);
    std::size_t done = 99;
    EXPECT_EQ(ReadWhole(files, fd, buffer, 0, done), c.error) << c.what;
    EXPECT_EQ(done, c.done) << c.what;
    for (std::size_t i = 0; i < done; ++i) EXPECT_EQ(buffer[i], i + 1) << c.what;
    files.FailWhen({});
    files.Close(fd);
  }
}

TEST(FileHelpers, WriteAndAppendWholeCarryOnFailOrRefuseAWriteThatMovesNothing) {
  const struct {
    const char* what;
    int shorts;
    int then;
    int error;
  } cases[] = {
      {"two short writes", 2, 0, 0},
      {"a failure after a short write", 1, ENOSPC, ENOSPC},
  };
  for (const bool append : {false, true}) {
    for (const auto& c : cases) {
      testing::TempDir dir;
      testing::WriteFileBytes("F", {'>'});
      testing::FileDouble files;
      const int fd = OpenFile(files, "F", append ? OpenMode::Append : OpenMode::Write);
      files.FailWhen(ShortThen(append ? FileOp::Append : FileOp::Write, c.shorts, c.then));
      const int error = append ? AppendWhole(files, fd, "abcdefgh") : WriteWhole(files, fd, "abcdefgh", 1);
      EXPECT_EQ(error, c.error) << c.what << (append ? " (append)" : " (write)");
      files.FailWhen({});
      files.Close(fd);
      if (c.error == 0) {
        const std::string want = ">abcdefgh";
        EXPECT_EQ(testing::ReadFileBytes("F"), testing::Bytes(want.begin(), want.end())) << c.what;
      }
    }
  }
  // A one-byte write halved moves nothing: it would be asked for again forever.
  testing::TempDir dir;
  testing::WriteFileBytes("F", {});
  testing::FileDouble files;
  const int fd = OpenFile(files, "F", OpenMode::Append);
  files.FailWhen([](const testing::FileCallRecord&) { return testing::kShortTransfer; });
  EXPECT_EQ(AppendWhole(files, fd, "x"), EIO);
  EXPECT_EQ(WriteWhole(files, fd, "x", 0), EIO);
  files.FailWhen({});
  files.Close(fd);
}

TEST(FileHelpers, CreateWithModeMakesANewFileWithExactlyItsMode) {
  testing::TempDir dir;
  testing::FileDouble files;
  const mode_t before = ::umask(077);
  int fd = -1;
  CreateStep step = CreateStep::Permissions;
  EXPECT_EQ(CreateWithMode(files, "NEW", {0664, std::nullopt, std::nullopt}, fd, step), 0);
  EXPECT_EQ(::umask(before), 077) << "the umask was changed";
  files.Close(fd);
  EXPECT_EQ(testing::ModeOf("NEW"), 0664u);
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{"open NEW", "set-permissions NEW", "close NEW"}));

  // A name taken, by a file or by a symbolic link to one, is never opened.
  ASSERT_EQ(::symlink("NEW", "LINK"), 0);
  for (const char* taken : {"NEW", "LINK"}) {
    EXPECT_EQ(CreateWithMode(files, taken, {0600, std::nullopt, std::nullopt}, fd, step), EEXIST) << taken;
    EXPECT_EQ(step, CreateStep::Open);
  }
  EXPECT_EQ(testing::ModeOf("NEW"), 0664u);
}

TEST(FileHelpers, CreateWithModeGivesTheOwnerBeforeTheMode) {
  testing::TempDir dir;
  testing::FileDouble files;
  const ExactMode mode{0640, ::geteuid(), ::getegid()};
  int fd = -1;
  CreateStep step = CreateStep::Open;
  // An owner the process may not give is left; the group is still tried.
  files.FailNth(FileOp::SetOwner, "NEW", 0, EPERM);
  EXPECT_EQ(CreateWithMode(files, "NEW", mode, fd, step), 0);
  files.Close(fd);
  EXPECT_EQ(testing::ModeOf("NEW"), 0640u);
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{"open NEW", "set-owner NEW", "set-owner NEW",
                                                            "set-permissions NEW", "close NEW"}));

  // A later step failing: the descriptor is closed, the file stays made,
  // and the step is told.
  struct Case {
    FileOp op;
    int fault;
    CreateStep step;
  };
  for (const Case& c :
       {Case{FileOp::SetOwner, EIO, CreateStep::Owner}, Case{FileOp::SetPermissions, EPERM, CreateStep::Permissions}}) {
    SCOPED_TRACE(testing::OpName(c.op));
    ASSERT_EQ(::unlink("NEW"), 0);
    files.FailEvery(c.op, c.fault);
    EXPECT_EQ(CreateWithMode(files, "NEW", mode, fd, step), c.fault);
    files.FailWhen({});
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(files.log().back().op, FileOp::Close);
    EXPECT_TRUE(testing::FileThere("NEW"));
  }
}

}  // namespace
}  // namespace dbdel
