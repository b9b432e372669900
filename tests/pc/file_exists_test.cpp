// The existence test: which files count as there, and what it leaves behind.
#include "pc/file_exists.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pc/dos_files.h"
#include "pc/machine.h"
#include "support/files.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::ControlBytes;
using testing::WriteFileBytes;

// A fresh PC in a directory of its own.
struct FilesPc {
  // Members are destroyed in reverse order, so the session ends before the host and file double it
  // was given, and the directory goes last.
  testing::TempDir dir;
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session{host, files};
};

TEST(FileExists, IsTrueOnlyForAFileThatOpensForWriting) {
  struct Case {
    const char* name;
    std::string on_disk;
    bool read_only;
    std::string asked;
    bool exists;
  };
  // Only 18 characters of the asked name count: the 22-character name finds the 18-character file,
  // while the 19-character one is cut to a name that is not on disk.
  const std::string eighteen = "ABCDEFGHIJKLMNOPQR";
  const Case cases[] = {
      {"present", "CONTROL", false, "CONTROL", true},
      {"another case", "CONTROL", false, "control", true},
      {"missing", "CONTROL", false, "DBList", false},
      {"read-only", "CONTROL", true, "CONTROL", false},
      {"a longer name is tested by its first 18", eighteen, false, eighteen + "STUV", true},
      {"a name of 19 on disk is not found by its own", eighteen + "S", false, eighteen + "S", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a file written for one case is not there for the next.
    FilesPc pc;
    WriteFileBytes(c.on_disk, ControlBytes(7, 0, 7, 0x70));
    if (c.read_only) testing::SetReadOnly(c.on_disk, true);
    EXPECT_EQ(FileExists(c.asked), c.exists);
    // A failed open inside the check must not surface as the caller's next I/O error.
    EXPECT_EQ(IoResult(), 0);
  }
}

TEST(FileExists, AFailedCloseLeavesNothingPending) {
  FilesPc pc;
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA"}));
  pc.files.FailEvery(testing::FileOp::Close, EIO);
  // The open succeeded, so the answer is still true although the close fails with EIO.
  EXPECT_TRUE(FileExists("DBList"));
  pc.files.FailWhen(nullptr);
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace dbdel
