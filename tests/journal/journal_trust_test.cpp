// Whether a journal is one only its user controls: the file and each
// directory on its real path, by owner and modes, with the sticky
// directory excepted.
#include "journal/journal_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "hosts/posix_files/posix_file_system.h"
#include "support/files.h"

namespace dbdel {
namespace {

using testing::Bytes;

constexpr uid_t kOtherUser = 4242;

TEST(JournalTrust, TheFileAndEachDirectoryOnItsRealPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another owner need root to make";
  struct Case {
    const char* what;
    std::function<void()> make;  // in a fresh directory holding d/journal
    std::string path;
    std::string problem;  // after the scratch directory's path and '/'
  };
  const Case cases[] = {
      {"trusted", [] {}, "d/journal", ""},
      {"missing file", [] { ::unlink("d/journal"); }, "d/journal", ""},
      {"missing directory", [] {}, "none/journal", ""},
      {"file writable by its group", [] { ::chmod("d/journal", 0620); }, "d/journal",
       "d/journal is writable by its group or by others"},
      {"file of another user", [] { ASSERT_EQ(::chown("d/journal", kOtherUser, 0), 0); }, "d/journal",
       "d/journal belongs to another user"},
      {"file a symbolic link", [] { ASSERT_EQ(::symlink("journal", "d/link"), 0); }, "d/link",
       "d/link is a symbolic link"},
      {"directory writable by others", [] { ::chmod("d", 0777); }, "d/journal",
       "d is writable by its group or by others"},
      {"sticky directory writable by others", [] { ::chmod("d", 01777); }, "d/journal", ""},
      {"directory of another user", [] { ASSERT_EQ(::chown("d", kOtherUser, 0), 0); }, "d/journal",
       "d belongs to another user"},
      // The real path is judged: a link to a folder another user can write
      // is that folder.
      {"linked directory",
       [] {
         ASSERT_EQ(::mkdir("open", 0777), 0);
         ::chmod("open", 0777);
         testing::WriteFileBytes("open/journal", Bytes{'\n'});
         ::chmod("open/journal", 0600);
         ASSERT_EQ(::symlink("open", "via"), 0);
       },
       "via/journal", "open is writable by its group or by others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    ASSERT_EQ(::mkdir("d", 0700), 0);
    testing::WriteFileBytes("d/journal", Bytes{'\n'});
    ::chmod("d/journal", 0600);
    c.make();
    PosixFileSystem files;
    std::string real;
    ASSERT_EQ(files.RealPath(".", real), 0);
    const std::string problem = JournalTrustProblem(files, real + "/" + c.path, 0);
    EXPECT_EQ(problem, c.problem.empty() ? "" : real + "/" + c.problem);
  }
}

TEST(JournalTrust, AnOpenFileIsJudgedByItsOwnStatus) {
  testing::TempDir dir;
  testing::WriteFileBytes("journal", Bytes{'\n'});
  PosixFileSystem files;
  FileStatus status;
  ASSERT_EQ(files.StatusByName("journal", LinkRule::Describe, status), 0);
  status.permissions = 0666;
  EXPECT_EQ(JournalTrustProblem(files, "journal", ::geteuid(), &status),
            "journal is writable by its group or by others");
  status.kind = FileKind::Other;
  EXPECT_EQ(JournalFileProblem("journal", status, ::geteuid(), false), "journal is not a regular file");
}

}  // namespace
}  // namespace dbdel
