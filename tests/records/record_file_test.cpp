// The record data file layer: opening and its header checks, reading and
// writing records, the free chain, closing and erasing, the start-up memory
// check. Files are built byte by byte; failures end in the fatal report,
// whose REDAZAV.ERR names the file and record.
#include "records/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "records/record_test_helpers.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::EndStatus;
using testing::Pc;
using testing::ReadFileBytes;
using testing::RecordFileImage;
using testing::ReportLines;
using testing::WriteFileBytes;

// A record of size bytes, each byte its record number plus its offset.
Bytes Record(int n, std::size_t size = 15) {
  Bytes r(size);
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(n * 16 + static_cast<int>(i));
  return r;
}

Bytes FileOf(int records, std::uint16_t size = 15) {
  RecordFileImage image;
  image.record_size = size;
  for (int n = 1; n <= records; ++n) image.records.push_back(Record(n, size));
  return image.Build();
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::int32_t Le32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The report's last two lines for a failure of record n of DBList.
void ExpectReportFor(std::int32_t n) {
  const std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "File: DBList");
  EXPECT_EQ(lines[6], "Record: " + std::to_string(n));
}

TEST(OpenRecordFileTest, ChecksRecordSizeAndHeader) {
  auto with_size = [](std::uint16_t stated, int records, std::uint16_t size) {
    Bytes file = FileOf(records, size);
    file[12] = static_cast<std::uint8_t>(stated);
    file[13] = static_cast<std::uint8_t>(stated >> 8);
    return file;
  };
  struct Case {
    const char* what;
    Bytes file;
    std::uint16_t asked;
    std::uint16_t error;  // 0: opens
    std::int32_t records;
  };
  const Case cases[] = {
      {"smallest size", FileOf(2, 14), 14, 0, 3},
      {"largest size", FileOf(2, 142), 142, 0, 3},
      {"header only", FileOf(0), 15, 0, 1},
      {"size 13", FileOf(2, 13), 13, kRecordSizeTooSmall, 0},
      {"size 0", FileOf(2), 0, kRecordSizeTooSmall, 0},
      {"size 143", FileOf(2, 143), 143, kRecordSizeTooLarge, 0},
      {"size 65535", FileOf(2), 65535, kRecordSizeTooLarge, 0},
      {"header states 16", with_size(16, 2, 15), 15, kRecordSizeMismatch, 0},
      {"header states 0", with_size(0, 2, 15), 15, kRecordSizeMismatch, 0},
      {"header states 271", with_size(0x010F, 2, 15), 15, kRecordSizeMismatch, 0},  // high byte counts
      {"empty file", {}, 15, kRecordNotRead, 0},
      {"shorter than a record", Bytes(14, 0), 15, kRecordNotRead, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", c.file);
    RecordFile f;
    const std::optional<int> end = EndStatus([&] { OpenRecordFile(f, "DBList", c.asked); });
    EXPECT_EQ(RecordFileError, c.error);
    EXPECT_TRUE(RecordFileOK);
    if (c.error == 0) {
      EXPECT_FALSE(end);
      EXPECT_EQ(f.RecordSize, c.asked);
      EXPECT_EQ(f.RecordCount, c.records);
    } else {
      EXPECT_EQ(end, 0);
      ExpectReportFor(0);
    }
  }
}

TEST(OpenRecordFileTest, EveryTruncationOpensOrEndsWithError100) {
  const Bytes full = FileOf(3);
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", Slice(full, 0, length));
    RecordFile f;
    const std::optional<int> end = EndStatus([&] {
      OpenRecordFile(f, "DBList", 15);
      for (std::int32_t n = 1; n < f.RecordCount; ++n) {
        std::vector<std::uint8_t> record(15);
        GetRecord(f, n, record);
        EXPECT_EQ(record, Record(n));
      }
      CloseRecordFile(f);
    });
    if (length < 15) {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(RecordFileError, kRecordNotRead);
      ExpectReportFor(0);
    } else {
      EXPECT_FALSE(end);
      EXPECT_EQ(f.RecordCount, static_cast<std::int32_t>(length / 15));
      EXPECT_EQ(ReadFileBytes("DBList").size(), length);  // the close rewrites the header only
    }
  }
}

// The first n bytes of a file that may be too big to read whole.
Bytes FirstBytes(const std::string& name, std::size_t n) {
  Bytes bytes(n);
  std::ifstream in(name, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Sparse files past 4 GiB: the whole count of records, or, where it does
// not fit RecordCount, the failure to learn the length (nothing written).
TEST(OpenRecordFileTest, CountsRecordsPast4GiBOrFailsWithTheLength) {
  struct Case {
    const char* what;
    std::uint64_t size;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"5 GB", 5'000'000'000, 0},
      {"the largest count", std::uint64_t{INT32_MAX} * 15 + 14, 0},
      {"one record more", (std::uint64_t{INT32_MAX} + 1) * 15, kDosSeekError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", FileOf(0));
    std::error_code no_room;
    std::filesystem::resize_file("DBList", c.size, no_room);
    if (no_room) GTEST_SKIP() << "no sparse files of that size here";
    RecordFile f;
    const std::optional<int> end = EndStatus([&] { OpenRecordFile(f, "DBList", 15); });
    EXPECT_EQ(RecordFileError, c.error);
    if (c.error == 0) {
      EXPECT_FALSE(end);
      EXPECT_EQ(f.RecordCount, static_cast<std::int32_t>(c.size / 15));
      std::vector<std::uint8_t> record(15, 1);
      GetRecord(f, f.RecordCount - 1, record);  // zeros, from past 4 GiB
      EXPECT_EQ(record, Bytes(15, 0));
    } else {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(f.RecordCount, 0);
      ExpectReportFor(0);
    }
    EXPECT_EQ(std::filesystem::file_size("DBList"), c.size);
    EXPECT_EQ(FirstBytes("DBList", 15), FileOf(0));
  }
}

TEST(OpenRecordFileTest, FailedOpenLeavesAClearedHandle) {
  struct Case {
    const char* what;
    bool make_read_only;
    std::uint16_t error;
  };
  const Case cases[] = {{"missing", false, kDosFileNotFound}, {"read-only", true, kDosAccessDenied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    InitRecordFiles();
    if (c.make_read_only) {
      WriteFileBytes("DBList", FileOf(2));
      testing::SetReadOnly("DBList", true);
    }
    RecordFile f;
    f.FirstFree = f.FreeCount = f.RecordCount = 9;
    f.Reserved = f.RecordSize = 9;
    EXPECT_FALSE(EndStatus([&] { OpenRecordFile(f, "DBList", 15); }));
    EXPECT_FALSE(RecordFileOK);
    EXPECT_EQ(RecordFileError, c.error);
    EXPECT_EQ(f.FirstFree, 0);
    EXPECT_EQ(f.FreeCount, 0);
    EXPECT_EQ(f.Reserved, 0u);
    EXPECT_EQ(f.RecordSize, 0);
    EXPECT_EQ(f.RecordCount, 0);
    EXPECT_EQ(UsedRecordCount(f), -1);
    EXPECT_EQ(f.File.name, "DBList");

    // Closing a handle that never opened is the layer's failure 103, record 0.
    EXPECT_EQ(EndStatus([&] { CloseRecordFile(f); }), 0);
    EXPECT_EQ(RecordFileError, kRtFileNotOpen);
    ExpectReportFor(0);
    if (c.make_read_only) {
      EXPECT_EQ(ReadFileBytes("DBList"), FileOf(2));
    }
  }
}

TEST(OpenRecordFileTest, CutsTheNameTo66Characters) {
  const std::string name(70, 'n');
  Pc pc;
  InitRecordFiles();
  WriteFileBytes(name, FileOf(1));
  RecordFile f;
  OpenRecordFile(f, name, 15);
  EXPECT_FALSE(RecordFileOK) << "the file of the whole name is not the one opened";
  EXPECT_EQ(RecordFileError, kDosFileNotFound);
  EXPECT_EQ(f.File.name, name.substr(0, 66));

  WriteFileBytes(name.substr(0, 66), FileOf(1));
  OpenRecordFile(f, name, 15);
  EXPECT_TRUE(RecordFileOK);
  EXPECT_EQ(f.RecordCount, 2);
}

TEST(RecordTest, HundredByteFileHasSixRecordsAndReadsStopAtItsEnd) {
  Bytes file = FileOf(6);
  file.resize(100);  // record 6 is a 10-byte tail
  struct Case {
    std::int32_t n;
    bool reads;
  };
  const Case cases[] = {{5, true}, {6, false}, {7, false}, {1000, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", file);
    RecordFile f;
    OpenRecordFile(f, "DBList", 15);
    EXPECT_EQ(f.RecordCount, 6);
    std::vector<std::uint8_t> record(15);
    const std::optional<int> end = EndStatus([&] { GetRecord(f, c.n, record); });
    if (c.reads) {
      EXPECT_FALSE(end);
      EXPECT_EQ(record, Record(c.n));
    } else {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(RecordFileError, kRecordNotRead);
      ExpectReportFor(c.n);
    }
  }
}

TEST(RecordTest, PutRecordWritesInPlaceAndPastTheEnd) {
  Pc pc;
  InitRecordFiles();
  WriteFileBytes("DBList", FileOf(2));
  RecordFile f;
  OpenRecordFile(f, "DBList", 15);
  PutRecord(f, 1, Record(7));
  PutRecord(f, 3, Record(8));  // the end of the file: it grows
  EXPECT_EQ(f.RecordCount, 3) << "the count is the one taken at the open";
  std::vector<std::uint8_t> record(15);
  GetRecord(f, 3, record);
  EXPECT_EQ(record, Record(8));
  CloseRecordFile(f);
  const Bytes disk = ReadFileBytes("DBList");
  ASSERT_EQ(disk.size(), 60u);
  EXPECT_EQ(Slice(disk, 15, 15), Record(7));
  EXPECT_EQ(Slice(disk, 30, 15), Record(2));
  EXPECT_EQ(Slice(disk, 45, 15), Record(8));
}

TEST(RecordTest, TransferFaultsAreFatalWithTheirCodeAndRecord) {
  struct Case {
    const char* what;
    FileCall call;
    int fault;
    std::uint16_t error;
    std::int32_t record;
  };
  const Case cases[] = {
      {"read fails", FileCall::Read, EIO, kRecordNotRead, 3},
      {"read gives half a record", FileCall::Read, kShortTransfer, kRecordNotRead, 3},
      {"write gives half a record", FileCall::Write, kShortTransfer, kRecordNotWritten, 2},
      {"disk full", FileCall::Write, ENOSPC, kRecordNotWritten, 2},
      {"close fails", FileCall::Close, EIO, 31, 0},  // DOS general failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", FileOf(4));
    RecordFile f;
    OpenRecordFile(f, "DBList", 15);
    // One faulty call: the report's own file is written normally.
    bool faulted = false;
    SetFileFaultHook([&](FileCall call) {
      if (call != c.call || faulted) return 0;
      faulted = true;
      return c.fault;
    });
    const std::optional<int> end = EndStatus([&] {
      std::vector<std::uint8_t> record(15);
      if (c.call == FileCall::Read) GetRecord(f, c.record, record);
      if (c.call == FileCall::Write) DeleteRecord(f, c.record);
      if (c.call == FileCall::Close) CloseRecordFile(f);
    });
    SetFileFaultHook(nullptr);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(RecordFileError, c.error);
    ExpectReportFor(c.record);
  }
}

TEST(DeleteRecordTest, TwoDeletionsFormTheChainWrittenAtTheClose) {
  Pc pc;
  InitRecordFiles();
  RecordFileImage image;
  image.first_free = -1;
  image.free_count = 0;
  image.reserved = 0xDEADBEEF;
  for (int n = 1; n <= 5; ++n) image.records.push_back(Record(n));
  Bytes original = image.Build();
  original[14] = 0x77;  // header padding that the close writes as zero
  WriteFileBytes("DBList", original);

  RecordFile f;
  OpenRecordFile(f, "DBList", 15);
  ASSERT_EQ(UsedRecordCount(f), 5);
  DeleteRecord(f, 2);
  EXPECT_EQ(UsedRecordCount(f), 4);
  Bytes disk = ReadFileBytes("DBList");
  EXPECT_EQ(Slice(disk, 0, 15), Slice(original, 0, 15)) << "the header waits for the close";
  EXPECT_EQ(Le32At(disk, 30), -1);
  EXPECT_EQ(Slice(disk, 34, 11), Slice(original, 4, 11)) << "the rest is the record buffer: the header as read";

  DeleteRecord(f, 4);
  EXPECT_EQ(f.FirstFree, 4);
  EXPECT_EQ(f.FreeCount, 2);
  EXPECT_EQ(UsedRecordCount(f), 3);
  CloseRecordFile(f);

  disk = ReadFileBytes("DBList");
  ASSERT_EQ(disk.size(), original.size());
  Bytes header{4, 0, 0, 0, 2, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 15, 0, 0};
  EXPECT_EQ(Slice(disk, 0, 15), header);
  EXPECT_EQ(Le32At(disk, 60), 2) << "record 4 links to record 2";
  EXPECT_EQ(Le32At(disk, 30), -1) << "record 2 links to the old head";
  for (int n : {1, 3, 5}) EXPECT_EQ(Slice(disk, static_cast<std::size_t>(n) * 15, 15), Record(n)) << n;
}

TEST(DeleteRecordTest, HeaderCountsWrapIn32Bits) {
  Pc pc;
  InitRecordFiles();
  RecordFileImage image;
  image.free_count = INT32_MAX;
  image.records = {Record(1), Record(2)};
  WriteFileBytes("DBList", image.Build());
  RecordFile f;
  OpenRecordFile(f, "DBList", 15);
  EXPECT_EQ(UsedRecordCount(f), 3 - INT32_MAX - 1);
  DeleteRecord(f, 1);
  EXPECT_EQ(f.FreeCount, INT32_MIN);
  EXPECT_EQ(UsedRecordCount(f), INT32_MIN + 2);  // 3 - INT32_MIN - 1, wrapped
}

TEST(EraseRecordFileTest, WritesTheHeaderAndClosesBeforeDeleting) {
  struct Case {
    const char* what;
    int delete_fault;
  };
  const Case cases[] = {{"deleted", 0}, {"cannot be deleted", EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    InitRecordFiles();
    WriteFileBytes("DBList", FileOf(2));
    RecordFile f;
    OpenRecordFile(f, "DBList", 15);
    DeleteRecord(f, 1);
    std::vector<FileCall> calls;
    SetFileFaultHook([&](FileCall call) {
      calls.push_back(call);
      return call == FileCall::Delete ? c.delete_fault : 0;
    });
    EXPECT_FALSE(EndStatus([&] { EraseRecordFile(f); }));
    SetFileFaultHook(nullptr);
    EXPECT_EQ(calls, (std::vector<FileCall>{FileCall::Write, FileCall::Close, FileCall::Delete}));
    EXPECT_EQ(RecordFileError, 0);
    EXPECT_EQ(testing::FileThere("DBList"), c.delete_fault != 0);
    if (c.delete_fault != 0) {
      EXPECT_EQ(Le32At(ReadFileBytes("DBList"), 0), 1) << "the header was written";
    }
  }
}

TEST(InitRecordFilesTest, NeedsRoomForItsThreeBlocks) {
  for (std::uint32_t heap : {65'789u, 65'790u}) {
    SCOPED_TRACE(heap);
    MachineProfile profile = VgaColourProfile();
    profile.heap_bytes = heap;
    Pc pc(profile);
    const std::optional<int> end = EndStatus([] { InitRecordFiles(); });
    if (heap < 65'790u) {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(RecordFileError, kNotEnoughMemory);
      const std::vector<std::string> lines = ReportLines();
      ASSERT_EQ(lines.size(), 5u) << "no file and no record";
      EXPECT_EQ(lines[2], "Error 1005: Run REZorev without the /E- option for debugging info.");
    } else {
      EXPECT_FALSE(end);
      EXPECT_EQ(HeapMemAvail(), 0u);
      EXPECT_EQ(RecordBuffer().size(), kRecordBufferBytes);
      EXPECT_FALSE(testing::FileThere("REDAZAV.ERR"));
    }
  }
}

TEST(InitRecordFilesTest, ResetsTheLayerForEveryRun) {
  MachineProfile profile = VgaColourProfile();
  profile.heap_bytes = 65'790;  // room for exactly one set of blocks
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Pc pc(profile);
    InitRecordFiles();
    EXPECT_EQ(RecordFileError, 0);
    EXPECT_TRUE(RecordFileOK);
    EXPECT_FALSE(FatalErrorHook);
    EXPECT_FALSE(FatalReportActive);
    RecordFileError = 7;
    RecordFileOK = false;
    FatalErrorHook = [] {};
    FatalReportActive = true;
  }
  Pc pc(profile);
  InitRecordFiles();
  InitRecordFiles();  // a second start-up in one run gives the first one's blocks back
  EXPECT_EQ(RecordBuffer().size(), kRecordBufferBytes);
}

}  // namespace
}  // namespace dbdel
