// The file double itself: its log, its faults, and the images a power cut
// can leave (what was synced stays; unsynced writes are kept or lost by the
// sector, in any combination; unsynced names are lost newest first).
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/files.h"

namespace dbdel::testing {
namespace {

DiskBytes Filled(std::size_t size, std::uint8_t byte) { return DiskBytes(size, byte); }

int OpenFile(FileDouble& files, const std::string& path, OpenMode mode) {
  int fd = -1;
  EXPECT_EQ(files.Open(path, mode, 0644, fd), 0) << path;
  return fd;
}

void WriteAt(FileDouble& files, int fd, const DiskBytes& data, std::uint64_t at) {
  std::size_t done = 0;
  EXPECT_EQ(files.WriteAt(fd, data, at, done), 0);
  EXPECT_EQ(done, data.size());
}

// The bytes of one file in each image (an empty optional where it is missing).
std::vector<std::optional<DiskBytes>> FileIn(const std::vector<DiskImage>& images, const std::string& path) {
  std::vector<std::optional<DiskBytes>> found;
  for (const DiskImage& image : images) {
    const auto it = image.files.find(path);
    found.push_back(it == image.files.end() ? std::nullopt : std::optional(it->second));
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(FileDouble, LogsEveryCallAndFailsTheOnesAskedFor) {
  TempDir dir;
  WriteFileBytes("DATA", Filled(100, 1));
  FileDouble files;
  files.FailWhen([](const FileCallRecord& call) {
    if (call.op == FileOp::Read) return kShortTransfer;
    return call.op == FileOp::Lock ? EAGAIN : 0;
  });
  const int fd = OpenFile(files, "DATA", OpenMode::ReadWrite);
  DiskBytes buffer(60);
  std::size_t done = 0;
  EXPECT_EQ(files.ReadAt(fd, buffer, 10, done), 0);
  EXPECT_EQ(done, 30u) << "half of what was asked";
  // A short read stands for a file that ends there: going on finds nothing.
  EXPECT_EQ(files.ReadAt(fd, std::span(buffer).first(30), 40, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(files.Lock(fd), EAGAIN);
  FileStatus status;
  EXPECT_EQ(files.Status(fd, status), 0);
  EXPECT_EQ(status.size, 100u);
  EXPECT_EQ(files.Close(fd), 0);
  EXPECT_EQ(files.Delete("NONE"), ENOENT);
  EXPECT_EQ(files.DescribedLog(), (std::vector<std::string>{"open DATA", "read DATA @10+60", "read DATA @40+30",
                                                            "lock DATA", "status DATA", "close DATA", "delete NONE"}));
  EXPECT_EQ(files.log()[3].result, EAGAIN);
  EXPECT_EQ(files.log()[6].result, ENOENT);
}

TEST(FileDouble, FailNthFailsOneCallOnly) {
  TempDir dir;
  WriteFileBytes("DATA", Filled(10, 1));
  FileDouble files;
  bool fired = false;
  files.FailNth(FileOp::Open, "DATA", 1, EIO, &fired);
  int fd = -1;
  EXPECT_EQ(files.Open("DATA", OpenMode::Read, 0, fd), 0);
  EXPECT_FALSE(fired);
  files.Close(fd);
  EXPECT_EQ(files.Open("DATA", OpenMode::Read, 0, fd), EIO);
  EXPECT_TRUE(fired);
  EXPECT_EQ(files.Open("DATA", OpenMode::Read, 0, fd), 0);
  files.Close(fd);
}

TEST(FileDouble, UnsyncedWritesAreKeptOrLostBySector) {
  TempDir dir;
  const DiskBytes before = Filled(1024, 0xAA);
  WriteFileBytes("DATA", before);
  FileDouble files;
  files.MarkDurable();
  const int fd = OpenFile(files, "DATA", OpenMode::ReadWrite);
  WriteAt(files, fd, Filled(4, 0xBB), 510);  // two bytes either side of the sector boundary
  const std::size_t after_write = files.log().size();

  DiskBytes low = before;
  low[510] = low[511] = 0xBB;
  DiskBytes high = before;
  high[512] = high[513] = 0xBB;
  DiskBytes both = low;
  both[512] = both[513] = 0xBB;
  EXPECT_EQ(FileIn(files.ImagesAfter(0), "DATA"), (std::vector<std::optional<DiskBytes>>{before}));
  std::vector<std::optional<DiskBytes>> torn{before, low, high, both};
  std::sort(torn.begin(), torn.end());
  EXPECT_EQ(FileIn(files.ImagesAfter(after_write), "DATA"), torn);

  EXPECT_EQ(files.Sync(fd), 0);
  EXPECT_EQ(FileIn(files.ImagesAfter(files.log().size()), "DATA"), (std::vector<std::optional<DiskBytes>>{both}));
  // Later writes are unsure again, the synced ones stay.
  WriteAt(files, fd, Filled(1, 0xCC), 0);
  DiskBytes later = both;
  later[0] = 0xCC;
  std::vector<std::optional<DiskBytes>> unsure{both, later};
  std::sort(unsure.begin(), unsure.end());
  EXPECT_EQ(FileIn(files.ImagesAfter(files.log().size()), "DATA"), unsure);
  files.Close(fd);
}

TEST(FileDouble, UnsyncedNamesAreLostNewestFirst) {
  TempDir dir;
  WriteFileBytes("OLD", Filled(3, 1));
  FileDouble files;
  files.MarkDurable();
  files.Close(OpenFile(files, "A", OpenMode::Create));
  files.Close(OpenFile(files, "B", OpenMode::Create));
  EXPECT_EQ(files.Delete("OLD"), 0);
  std::vector<std::vector<std::string>> names;
  for (const DiskImage& image : files.ImagesAfter(files.log().size())) {
    std::vector<std::string> here;
    for (const auto& [name, bytes] : image.files) here.push_back(name);
    names.push_back(here);
  }
  std::sort(names.begin(), names.end());
  // Never B without A, nor OLD gone while B is missing.
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"A", "B"}, {"A", "B", "OLD"}, {"A", "OLD"}, {"OLD"}}));

  EXPECT_EQ(files.SyncDirectory("."), 0);
  const std::vector<DiskImage> synced = files.ImagesAfter(files.log().size());
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(synced[0].files.size(), 2u);
  EXPECT_TRUE(synced[0].files.contains("A") && synced[0].files.contains("B"));
}

TEST(FileDouble, CreateEmptiesAnOldFileOnlyAsAnUnsyncedChange) {
  TempDir dir;
  WriteFileBytes("REPORT", Filled(5, 7));
  FileDouble files;
  files.MarkDurable();
  const int fd = OpenFile(files, "REPORT", OpenMode::Create);
  WriteAt(files, fd, Filled(2, 9), 0);
  // Old bytes; emptied; emptied and written; the write over the old bytes.
  std::vector<std::optional<DiskBytes>> expected{Filled(5, 7), DiskBytes{}, Filled(2, 9), DiskBytes{9, 9, 7, 7, 7}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileIn(files.ImagesAfter(files.log().size()), "REPORT"), expected);
  files.Close(fd);
}

// A journal's calls: a directory made, a file appended to in it, a second
// name linked; each name is lost at a cut until its directory is synced,
// and a directory's files go with its name.
TEST(FileDouble, NewDirectoriesAndLinksAreLostUntilTheirDirectoryIsSynced) {
  TempDir dir;
  FileDouble files;
  files.MarkDurable();
  EXPECT_EQ(files.MakeDirectory("state", 0700), 0);
  int fd = -1;
  ASSERT_EQ(files.Open("state/journal", OpenMode::Append, 0600, fd), 0);
  std::size_t done = 0;
  const DiskBytes line{'a', '\n'};
  EXPECT_EQ(files.Append(fd, line, done), 0);
  EXPECT_EQ(files.Sync(fd), 0);
  EXPECT_EQ(files.Link("state/journal", "state/copy"), 0);
  auto names = [&files] {
    std::vector<std::vector<std::string>> all;
    for (const DiskImage& image : files.ImagesAfter(files.log().size())) {
      std::vector<std::string> here;
      for (const auto& [name, bytes] : image.files)
        here.push_back(name + "=" + std::string(bytes.begin(), bytes.end()));
      all.push_back(here);
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  // The directory's name unsynced: nothing of it may be there.
  EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{
                         {}, {"state/copy=a\n", "state/journal=a\n"}, {"state/journal=a\n"}}));
  EXPECT_EQ(files.SyncDirectory("."), 0);
  EXPECT_EQ(files.SyncDirectory("state"), 0);
  EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{{"state/copy=a\n", "state/journal=a\n"}}));
  // A later append is at the end, and unsure until synced.
  EXPECT_EQ(files.Append(fd, line, done), 0);
  EXPECT_EQ(files.log().back().position, 2u);
  EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{{"state/copy=a\n", "state/journal=a\n"},
                                                            {"state/copy=a\na\n", "state/journal=a\na\n"}}));
  files.Close(fd);
  EXPECT_EQ(files.DescribedLog(),
            (std::vector<std::string>{"make-directory state", "open state/journal", "append state/journal @0+2",
                                      "sync state/journal", "link state/copy", "sync-directory .",
                                      "sync-directory state", "append state/journal @2+2", "close state/journal"}));
}

}  // namespace
}  // namespace dbdel::testing
