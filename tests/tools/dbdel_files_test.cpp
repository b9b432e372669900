// dbdel-files, run as the scripts run it: each command line writes the image
// that the C++ writer gives for the same fields, and a wrong one writes
// nothing and ends with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/files.h"

namespace dbdel {
namespace {

using file_images::Bytes;

// The arguments go to the shell unquoted, so a case can use quotes, $(printf ...) or a redirection
// of its own; only the program's path is quoted.
int RunFiles(const std::string& args) {
  const std::string command = std::string("'") + DBDEL_FILES_PATH + "' " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit. A run ended by a signal gives -1, which
  // no test expects, so it cannot pass for a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(DbdelFiles, EachCommandLineWritesTheImageOfItsFields) {
  using namespace file_images;
  // States 16 while its case still expects 15-byte records: the option changes the field, not the
  // layout.
  RecordFileHeader stating_16;
  stating_16.record_size = 16;
  RecordFileHeader chain;
  chain.first_free = 2;
  chain.free_count = 1;
  chain.reserved = 0xA1B2C3D4;
  const Bytes plain_header = HeaderRecord({}, kEntrySize);
  const struct {
    // Must contain OUT, which the loop replaces with the real destination.
    const char* args;
    Bytes image;
  } cases[] = {
      {"dblist OUT ALPHA BRAVO", DbListOf({"ALPHA", "BRAVO"})},
      {"dblist OUT", plain_header},
      {"dblist OUT ''", Cat({plain_header, DbEntry("")})},
      {"dblist OUT ELEVENCHARS", Cat({plain_header, DbEntry("ELEVENCHARS")})},
      {"dblist OUT --first-free 2 --free-count 1 --reserved 0xA1B2C3D4 A --status 7 B C",
       Cat({HeaderRecord(chain, kEntrySize), DbEntry("A"), DbEntry("B", 7), DbEntry("C")})},
      {"dblist OUT --record-size 16 ALPHA", Cat({HeaderRecord(stating_16, kEntrySize), DbEntry("ALPHA")})},
      {"dblist OUT --status -1 \"$(printf 'A\\033\\233')\"", Cat({plain_header, DbEntry("A\x1b\x9b", -1)})},
      {"dblist OUT --hex '00000000 c8 b0db' --hex 0102030405060708090a0b0c0d0e0f1011",
       Cat({plain_header, Bytes{0, 0, 0, 0, 0xC8, 0xB0, 0xDB, 0, 0, 0, 0, 0, 0, 0, 0},
            Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}})},
      {"control OUT 15 1 0x1f 0x70 0x1e",
       ControlRecord({.foreground = 15, .background = 1, .normal_attr = 0x1F, .entry_attr = 0x70, .alt_attr = 0x1E})},
      {"control OUT 0x9F 255 -1 0xFFFE",
       ControlRecord({.foreground = 0x9F, .background = 255, .normal_attr = -1, .entry_attr = -2})},
      {"control OUT 1 2 3 4 5 D",
       ControlRecord(
           {.foreground = 1, .background = 2, .normal_attr = 3, .entry_attr = 4, .alt_attr = 5, .drive = 'D'})},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = c.args;
    args.replace(args.find("OUT"), 3, "out");
    // Stops at a failed run, as out could still hold the image of the case before.
    ASSERT_EQ(RunFiles(args), 0);
    EXPECT_EQ(testing::ReadFileBytes("out"), c.image);
    // The same bytes on standard output.
    args.replace(args.find("out"), 3, "-");
    // The redirection works because the shell reads the whole string.
    ASSERT_EQ(RunFiles(args + " >stdout"), 0);
    EXPECT_EQ(testing::ReadFileBytes("stdout"), c.image);
  }
}

TEST(DbdelFiles, AWrongCommandLineWritesNothing) {
  testing::TempDir dir;
  // The numbers lie just past their limits: 2147483648 is one above the signed 32-bit maximum,
  // 65536 one above 16 bits and 256 one above a byte. "--hex 0" has half a byte, "--hex 0g" a
  // character that is no digit.
  for (const char* args : {"", "dblist", "table out", "dblist out --bogus", "dblist out --status 1",
                           "dblist out --status x A", "dblist out --first-free 2147483648", "dblist out --hex 0",
                           "dblist out --hex 0g", "dblist out --record-size 65536", "control out 1 2 3",
                           "control out 256 1 2 3", "control out 1 2 3 65536", "control out 1 2 3 4 5 CD"}) {
    SCOPED_TRACE(args);
    // The tool builds the whole image before it opens OUT, so a bad argument, even the last,
    // leaves no file.
    EXPECT_EQ(RunFiles(args), 2);
    EXPECT_FALSE(testing::FileThere("out"));
  }
  // A sound command line whose file cannot be opened, since opening creates no directory: status
  // 1, not 2.
  EXPECT_EQ(RunFiles("dblist no-such-dir/out A"), 1);
}

}  // namespace
}  // namespace dbdel
