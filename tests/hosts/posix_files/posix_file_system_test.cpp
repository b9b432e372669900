// The file seam on POSIX, in a scratch directory: what the journal and the
// undo rely on (appends at the end, directories with their mode, a second
// name that never replaces one, a directory's real path, the lock that
// waits), and the syncs.
#include "hosts/posix_files/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/lock_holder.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::ModeOf;

// The span points into the text's own storage, so that storage must outlive it; the literals
// passed below do.
std::span<const std::uint8_t> Text(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A result of 0 is not enough here: done must also reach the full length, so an append that stops
// part way fails the test.
void AppendText(PosixFileSystem& files, int fd, std::string_view text) {
  std::size_t done = 0;
  EXPECT_EQ(files.Append(fd, Text(text), done), 0);
  EXPECT_EQ(done, text.size());
}

TEST(PosixFileSystem, AppendsGoToTheEndWhoeverWroteLast) {
  testing::TempDir dir;
  PosixFileSystem files;
  // The mode check below needs a known mask: 0640 less 022 is still 0640, while an inherited mask
  // of 077 would leave 0600.
  const mode_t mask = ::umask(022);
  int first = -1;
  int second = -1;
  ASSERT_EQ(files.Open("journal", OpenMode::Append, 0640, first), 0);  // made, as it is missing
  // The file exists by now, so the 0600 given here must not change its mode.
  ASSERT_EQ(files.Open("journal", OpenMode::Append, 0600, second), 0);
  AppendText(files, first, "ab\n");
  AppendText(files, second, "cd\n");
  // The first descriptor last wrote up to offset 3. Writing on from there would overwrite "cd\n";
  // appending puts "ef\n" at offset 6.
  AppendText(files, first, "ef\n");
  EXPECT_EQ(files.Close(first), 0);
  EXPECT_EQ(files.Close(second), 0);
  EXPECT_EQ(testing::ReadFileBytes("journal"), (Bytes{'a', 'b', '\n', 'c', 'd', '\n', 'e', 'f', '\n'}));
  EXPECT_EQ(ModeOf("journal"), 0640u) << "the mode of the first open, less the umask";
  // An appending descriptor reads too (the writer looks at the last byte),
  // and its status tells the permission bits.
  ASSERT_EQ(files.Open("journal", OpenMode::Append, 0600, first), 0);
  std::uint8_t last = 0;
  std::size_t read = 0;
  // The file holds nine bytes, so offset 8 is the last of them.
  EXPECT_EQ(files.ReadAt(first, std::span(&last, 1), 8, read), 0);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(last, '\n');
  FileStatus status;
  EXPECT_EQ(files.Status(first, status), 0);
  EXPECT_EQ(status.permissions, 0640u);
  EXPECT_EQ(files.Close(first), 0);
  ::umask(mask);

  ASSERT_EQ(::symlink("journal", "link"), 0);
  int fd = -1;
  // The link's target exists and can be opened by its own name, so ELOOP comes from the link
  // itself.
  EXPECT_EQ(files.Open("link", OpenMode::Append, 0600, fd), ELOOP) << "never through a symbolic link";
}

TEST(PosixFileSystem, MakesDirectoriesWithTheirMode) {
  testing::TempDir dir;
  PosixFileSystem files;
  // 0700 has no group or other bits, so a usual umask such as 022 takes nothing from it.
  EXPECT_EQ(files.MakeDirectory("state", 0700), 0);
  EXPECT_TRUE(std::filesystem::is_directory("state"));
  EXPECT_EQ(ModeOf("state"), 0700u);
  EXPECT_EQ(files.MakeDirectory("state", 0700), EEXIST);
  EXPECT_EQ(files.MakeDirectory("none/state", 0700), ENOENT);
  EXPECT_EQ(files.SyncDirectory("state"), 0);
  EXPECT_EQ(files.SyncDirectory("none"), ENOENT);
}

TEST(PosixFileSystem, ALinkNeverReplacesAName) {
  testing::TempDir dir;
  PosixFileSystem files;
  testing::WriteFileBytes("entry.new", {1, 2});
  testing::WriteFileBytes("taken", {9});
  EXPECT_EQ(files.Link("entry.new", "entry"), 0);
  FileStatus a;
  FileStatus b;
  ASSERT_EQ(files.StatusByName("entry.new", LinkRule::Follow, a), 0);
  ASSERT_EQ(files.StatusByName("entry", LinkRule::Follow, b), 0);
  EXPECT_EQ(a.identity, b.identity) << "one file, two names";
  EXPECT_EQ(files.Link("entry.new", "taken"), EEXIST);
  // The refusal must also leave the old file's content alone.
  EXPECT_EQ(testing::ReadFileBytes("taken"), Bytes{9});
  EXPECT_EQ(files.Link("missing", "other"), ENOENT);
}

TEST(PosixFileSystem, TheRealPathOfADirectory) {
  testing::TempDir dir;
  PosixFileSystem files;
  std::filesystem::create_directories("data/site");
  ASSERT_EQ(::symlink("data", "shortcut"), 0);
  std::string real;
  EXPECT_EQ(files.RealPath("shortcut/site/../site/.", real), 0);
  // The scratch directory may itself be reached through a symbolic link, so its canonical form is
  // the base of the expected path.
  EXPECT_EQ(real, (std::filesystem::canonical(dir.path()) / "data" / "site").string());
  EXPECT_EQ(files.RealPath("none", real), ENOENT);
  // The string still held the path from the call above, so a failing call has to empty it.
  EXPECT_EQ(real, "");
}

TEST(PosixFileSystem, TheWaitingLockWaitsForTheOtherHolder) {
  testing::TempDir dir;
  PosixFileSystem files;
  testing::WriteFileBytes("journal", {});
  testing::LockHolder other("journal");
  ASSERT_TRUE(other.holds());
  int fd = -1;
  ASSERT_EQ(files.Open("journal", OpenMode::Append, 0600, fd), 0);
  const int refused = files.Lock(fd);
  // POSIX allows either error for a lock held elsewhere.
  EXPECT_TRUE(refused == EAGAIN || refused == EACCES) << refused;
  std::atomic<bool> released = false;
  std::thread letting_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The flag is set before the release. In the other order LockWaiting could return between the
    // two steps and the check below would fail although the lock had waited.
    released = true;
    other.Release();
  });
  EXPECT_EQ(files.LockWaiting(fd), 0);
  EXPECT_TRUE(released) << "the lock came before the other holder let go";
  // The thread uses released and other by reference, so it has to end before they go out of scope.
  letting_go.join();
  EXPECT_EQ(files.Sync(fd), 0);
  EXPECT_EQ(files.Close(fd), 0);
}

}  // namespace
}  // namespace dbdel
