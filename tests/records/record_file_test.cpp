// The record data file layer: opening and its header checks, reading and
// writing records, the free chain, closing and erasing, the start-up memory
// check. Files are built byte by byte; a failure comes back with its code,
// the record and the file's name.
#include "records/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/heap.h"
#include "records/record_test_helpers.h"
#include "support/record_failure_printer.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::Pc;
using testing::ReadFileBytes;
using testing::RecordFileImage;
using testing::WriteFileBytes;

// A record of size bytes, each byte its record number plus its offset.
Bytes Record(int n, std::size_t size = 15) {
  Bytes r(size);
  // The high half of a byte tells the record and the low half the offset: Record(2) is 0x20, 0x21
  // and on to 0x2E. With 15 bytes, records 1 to 15 share no value, so a read from a wrong offset
  // can't match by chance. Longer records lose this, as their offsets run into the next record's
  // values.
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(n * 16 + static_cast<int>(i));
  return r;
}

// Build puts a header of one record's size in front, so FileOf(2) is 45 bytes, record n starts at
// n * size, and the header takes the place of record 0.
Bytes FileOf(int records, std::uint16_t size = 15) {
  RecordFileImage image;
  image.record_size = size;
  for (int n = 1; n <= records; ++n) image.records.push_back(Record(n, size));
  return image.Build();
}

// The range isn't checked: from + count must not exceed bytes.size(), or the iterators run past
// the end. Tests that slice a file read from disk depend on its length being right.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::int32_t Le32At(const Bytes& bytes, std::size_t at) {
  // The top byte is shifted as unsigned, since 0xFF << 24 doesn't fit an int; the OR then runs in
  // unsigned and the cast brings the sign back. FF FF FF FF gives -1, the end mark of the free
  // chain.
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A failure of record n of DBList.
RecordFileResult DbListFailure(std::uint16_t code, std::int32_t n, RecordStep step, int system_error = 0) {
  // A system_error of 0 stands for a failure without a reason from the system, such as a short
  // transfer or a wrong record size.
  return RecordFileFailure{code, n, "DBList", step, system_error};
}

// The step of the failures the header's checks give: reading it (100) or its record size.
RecordStep HeaderStep(std::uint16_t code) { return code == kRecordNotRead ? RecordStep::Read : RecordStep::Header; }

// A fresh PC whose record layer has its buffers.
struct RecordPc : Pc {
  // The base class sets up the session first, which InitRecordFiles needs. The check is an EXPECT
  // because an ASSERT returns from its function and can't be used in a constructor.
  explicit RecordPc(const MachineProfile& profile = VgaColourProfile()) : Pc(profile) {
    EXPECT_EQ(InitRecordFiles(), std::nullopt);
  }
};

// Opens DBList with record size 15, expecting it to open.
void OpenDbList(RecordFile& f) {
  const OpenRecordFileResult open = OpenRecordFile(f, "DBList", 15);
  ASSERT_TRUE(open.opened);
  ASSERT_EQ(open.failure, std::nullopt);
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
    RecordPc pc;
    WriteFileBytes("DBList", c.file);
    RecordFile f;
    const OpenRecordFileResult open = OpenRecordFile(f, "DBList", c.asked);
    EXPECT_TRUE(open.opened);
    if (c.error == 0) {
      EXPECT_EQ(open.failure, std::nullopt);
      EXPECT_EQ(f.RecordSize, c.asked);
      EXPECT_EQ(f.RecordCount, c.records);
    } else {
      EXPECT_EQ(open.failure, DbListFailure(c.error, 0, HeaderStep(c.error)));
    }
  }
}

TEST(OpenRecordFileTest, EveryTruncationOpensOrEndsWithError100) {
  // The full file is 60 bytes, a header and three records, and is cut at each length from 0 to 60.
  const Bytes full = FileOf(3);
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    RecordPc pc;
    WriteFileBytes("DBList", Slice(full, 0, length));
    RecordFile f;
    const OpenRecordFileResult open = OpenRecordFile(f, "DBList", 15);
    if (length < 15) {
      EXPECT_EQ(open.failure, DbListFailure(kRecordNotRead, 0, RecordStep::Read));
      continue;
    }
    ASSERT_EQ(open.failure, std::nullopt);
    // RecordCount takes in the header and leaves out a partial tail, so the last whole record is
    // RecordCount - 1. At length 59 the count is 59 / 15 = 3 and records 1 and 2 are read; from 15
    // to 29 it is 1 and the loop does nothing.
    for (std::int32_t n = 1; n < f.RecordCount; ++n) {
      std::vector<std::uint8_t> record(15);
      EXPECT_EQ(GetRecord(f, n, record), std::nullopt);
      EXPECT_EQ(record, Record(n));
    }
    EXPECT_EQ(CloseRecordFile(f), std::nullopt);
    EXPECT_EQ(f.RecordCount, static_cast<std::int32_t>(length / 15));
    EXPECT_EQ(ReadFileBytes("DBList").size(), length);  // the close rewrites the header only
  }
}

// The first n bytes of a file that may be too big to read whole.
Bytes FirstBytes(const std::string& name, std::size_t n) {
  Bytes bytes(n);
  std::ifstream in(name, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
  // Cutting to the bytes really read keeps the zero fill out of the result: a short or unreadable
  // file gives fewer bytes and fails the comparison.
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
    RecordPc pc;
    WriteFileBytes("DBList", FileOf(0));
    std::error_code no_room;
    std::filesystem::resize_file("DBList", c.size, no_room);
    if (no_room) GTEST_SKIP() << "no sparse files of that size here";
    RecordFile f;
    const OpenRecordFileResult open = OpenRecordFile(f, "DBList", 15);
    EXPECT_TRUE(open.opened);
    if (c.error == 0) {
      EXPECT_EQ(open.failure, std::nullopt);
      EXPECT_EQ(f.RecordCount, static_cast<std::int32_t>(c.size / 15));
      std::vector<std::uint8_t> record(15, 1);
      EXPECT_EQ(GetRecord(f, f.RecordCount - 1, record), std::nullopt);  // zeros, from past 4 GiB
      EXPECT_EQ(record, Bytes(15, 0));
    } else {
      EXPECT_EQ(open.failure, DbListFailure(c.error, 0, RecordStep::Position));
      EXPECT_EQ(f.RecordCount, 0);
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
    int system_error;
  };
  // Missing: the system's reason; read-only: DOS's own rule, with none.
  const Case cases[] = {{"missing", false, kDosFileNotFound, ENOENT}, {"read-only", true, kDosAccessDenied, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordPc pc;
    if (c.make_read_only) {
      WriteFileBytes("DBList", FileOf(2));
      testing::SetReadOnly("DBList", true);
    }
    RecordFile f;
    f.FirstFree = f.FreeCount = f.RecordCount = 9;
    f.Reserved = f.RecordSize = 9;
    const OpenRecordFileResult open = OpenRecordFile(f, "DBList", 15);
    EXPECT_FALSE(open.opened);
    EXPECT_EQ(open.failure, DbListFailure(c.error, 0, RecordStep::Open, c.system_error));
    EXPECT_EQ(f.FirstFree, 0);
    EXPECT_EQ(f.FreeCount, 0);
    EXPECT_EQ(f.Reserved, 0u);
    EXPECT_EQ(f.RecordSize, 0);
    EXPECT_EQ(f.RecordCount, 0);
    EXPECT_EQ(UsedRecordCount(f), -1);
    EXPECT_EQ(f.File.name, "DBList");

    // Closing a handle that never opened is the layer's failure 103, record
    // 0, in writing the header.
    EXPECT_EQ(CloseRecordFile(f), DbListFailure(kRtFileNotOpen, 0, RecordStep::Write));
    if (c.make_read_only) {
      EXPECT_EQ(ReadFileBytes("DBList"), FileOf(2));
    }
  }
}

TEST(OpenRecordFileTest, CutsTheNameTo66Characters) {
  const std::string name(70, 'n');
  RecordPc pc;
  WriteFileBytes(name, FileOf(1));
  RecordFile f;
  const OpenRecordFileResult whole = OpenRecordFile(f, name, 15);
  EXPECT_FALSE(whole.opened) << "the file of the whole name is not the one opened";
  EXPECT_EQ(whole.failure, (RecordFileFailure{kDosFileNotFound, 0, name.substr(0, 66), RecordStep::Open, ENOENT}));
  EXPECT_EQ(f.File.name, name.substr(0, 66));

  WriteFileBytes(name.substr(0, 66), FileOf(1));
  const OpenRecordFileResult cut = OpenRecordFile(f, name, 15);
  EXPECT_TRUE(cut.opened);
  EXPECT_EQ(cut.failure, std::nullopt);
  EXPECT_EQ(f.RecordCount, 2);
}

TEST(RecordTest, HundredByteFileHasSixRecordsAndReadsStopAtItsEnd) {
  Bytes file = FileOf(6);
  // 100 / 15 gives six whole records, the header and records 1 to 5. Record 6 would take bytes 90
  // to 104, of which only 90 to 99 exist.
  file.resize(100);  // record 6 is a 10-byte tail
  struct Case {
    std::int32_t n;
    bool reads;
  };
  // A partial record, a number past the end and a negative number all come back as the same read
  // failure, with the number as it was asked for.
  const Case cases[] = {{5, true}, {6, false}, {7, false}, {1000, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    RecordPc pc;
    WriteFileBytes("DBList", file);
    RecordFile f;
    OpenDbList(f);
    EXPECT_EQ(f.RecordCount, 6);
    std::vector<std::uint8_t> record(15);
    const RecordFileResult read = GetRecord(f, c.n, record);
    if (c.reads) {
      EXPECT_EQ(read, std::nullopt);
      EXPECT_EQ(record, Record(c.n));
    } else {
      EXPECT_EQ(read, DbListFailure(kRecordNotRead, c.n, RecordStep::Read));
    }
  }
}

TEST(RecordTest, PutRecordWritesInPlaceAndPastTheEnd) {
  RecordPc pc;
  WriteFileBytes("DBList", FileOf(2));
  RecordFile f;
  OpenDbList(f);
  EXPECT_EQ(PutRecord(f, 1, Record(7)), std::nullopt);
  // Record 3 starts at byte 45, just where the file ends, so writing it makes the file 60 bytes
  // long.
  EXPECT_EQ(PutRecord(f, 3, Record(8)), std::nullopt);  // the end of the file: it grows
  EXPECT_EQ(f.RecordCount, 3) << "the count is the one taken at the open";
  std::vector<std::uint8_t> record(15);
  // With RecordCount at 3 the last record counted is 2, yet record 3 can be read: the end of the
  // file limits a read, not the count.
  EXPECT_EQ(GetRecord(f, 3, record), std::nullopt);
  EXPECT_EQ(record, Record(8));
  EXPECT_EQ(CloseRecordFile(f), std::nullopt);
  const Bytes disk = ReadFileBytes("DBList");
  ASSERT_EQ(disk.size(), 60u);
  EXPECT_EQ(Slice(disk, 15, 15), Record(7));
  EXPECT_EQ(Slice(disk, 30, 15), Record(2));
  EXPECT_EQ(Slice(disk, 45, 15), Record(8));
}

TEST(RecordTest, TransferFaultsComeBackWithTheirCodeAndRecord) {
  struct Case {
    const char* what;
    testing::FileOp call;
    int fault;
    std::uint16_t error;
    std::int32_t record;
    RecordStep step;
    int system_error;  // carried to the failure
  };
  const Case cases[] = {
      {"read fails", testing::FileOp::Read, EIO, kRecordNotRead, 3, RecordStep::Read, EIO},
      {"read gives half a record", testing::FileOp::Read, testing::kShortTransfer, kRecordNotRead, 3, RecordStep::Read,
       0},
      {"write gives half a record", testing::FileOp::Write, testing::kShortTransfer, kRecordNotWritten, 2,
       RecordStep::Write, 0},
      // DOS tells a full disk as a short write; the reason is kept.
      {"disk full", testing::FileOp::Write, ENOSPC, kRecordNotWritten, 2, RecordStep::Write, ENOSPC},
      // The deleted record's sync counts as its write.
      {"its sync fails", testing::FileOp::Sync, EIO, kRecordNotWritten, 2, RecordStep::Sync, EIO},
      {"close fails", testing::FileOp::Close, EIO, 31, 0, RecordStep::Close, EIO},  // DOS general failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordPc pc;
    WriteFileBytes("DBList", FileOf(4));
    RecordFile f;
    OpenDbList(f);
    bool faulted = false;
    // The fault is set after the open, so the header's own read can't use it up. It strikes the
    // first matching call only and lets later ones through.
    pc.files.FailWhen([&](const testing::FileCallRecord& call) {
      if (call.op != c.call || faulted) return 0;
      faulted = true;
      return c.fault;
    });
    std::vector<std::uint8_t> record(15);
    // The result starts without a failure, so a case whose operation has no branch below fails the
    // comparison instead of passing unnoticed.
    RecordFileResult result;
    if (c.call == testing::FileOp::Read) result = GetRecord(f, c.record, record);
    // DeleteRecord both writes and syncs the record, so the same call serves both faults and the
    // step tells them apart.
    if (c.call == testing::FileOp::Write || c.call == testing::FileOp::Sync) result = DeleteRecord(f, c.record);
    if (c.call == testing::FileOp::Close) result = CloseRecordFile(f);
    // The hook holds a reference to faulted, which is destroyed before pc, so it is taken out
    // while that reference still holds.
    pc.files.FailWhen(nullptr);
    EXPECT_EQ(result, DbListFailure(c.error, c.record, c.step, c.system_error));
  }
}

TEST(RecordTest, AnAdoptedDescriptorMovesRecordsAndBytesDurably) {
  RecordPc pc;
  WriteFileBytes("DBList", FileOf(3));
  int fd = -1;
  ASSERT_EQ(pc.files.Open("DBList", OpenMode::ReadWrite, 0, fd), 0);
  RecordFile f;
  ASSERT_EQ(AdoptRecordFile(f, "DBList", fd, 15), std::nullopt);
  EXPECT_EQ(f.RecordCount, 0) << "nothing is read";
  pc.files.ClearLog();
  std::vector<std::uint8_t> record(15);
  EXPECT_EQ(GetRecord(f, 2, record), std::nullopt);
  EXPECT_EQ(record, Record(2));
  // A part of a record, then a whole one, each in one write made durable.
  EXPECT_EQ(PutRecordBytes(f, 2, 4, Slice(Record(9), 4, 11), RecordWrite::Durable), std::nullopt);
  EXPECT_EQ(PutRecordBytes(f, 1, 0, Record(8), RecordWrite::Durable), std::nullopt);
  std::string bytes;
  EXPECT_EQ(ReadRecordFileBytes(f, 100, bytes), std::nullopt);
  EXPECT_EQ(bytes.size(), 60u) << "as many as the file holds";
  EXPECT_EQ(pc.files.DescribedLog(),
            (std::vector<std::string>{"read DBList @30+15", "write DBList @34+11", "sync DBList", "write DBList @15+15",
                                      "sync DBList", "read DBList @0+100", "read DBList @60+40"}));
  // Nothing is written past the record's end, nor before the file's start.
  pc.files.ClearLog();
  EXPECT_EQ(PutRecordBytes(f, 1, 4, Record(7), RecordWrite::Durable),
            DbListFailure(kRecordNotWritten, 1, RecordStep::Write));
  EXPECT_EQ(PutRecordBytes(f, -1, 0, Record(7), RecordWrite::Durable),
            DbListFailure(kRecordNotWritten, -1, RecordStep::Write));
  EXPECT_TRUE(pc.files.log().empty());
  EXPECT_EQ(CloseRecordFile(f, HeaderAtClose::Leave), std::nullopt);
  EXPECT_EQ(pc.files.DescribedLog(), std::vector<std::string>{"close DBList"}) << "the handle owns the descriptor";
  Bytes expected = FileOf(3);
  std::copy_n(Record(8).begin(), 15, expected.begin() + 15);
  std::copy_n(Record(9).begin() + 4, 11, expected.begin() + 34);
  EXPECT_EQ(ReadFileBytes("DBList"), expected);
}

TEST(DeleteRecordTest, TwoDeletionsFormTheChainWrittenAtTheClose) {
  RecordPc pc;
  RecordFileImage image;
  image.first_free = -1;
  image.free_count = 0;
  image.reserved = 0xDEADBEEF;
  for (int n = 1; n <= 5; ++n) image.records.push_back(Record(n));
  Bytes original = image.Build();
  original[14] = 0x77;  // header padding that the close writes as zero
  WriteFileBytes("DBList", original);

  RecordFile f;
  OpenDbList(f);
  ASSERT_EQ(UsedRecordCount(f), 5);
  EXPECT_EQ(DeleteRecord(f, 2), std::nullopt);
  EXPECT_EQ(UsedRecordCount(f), 4);
  Bytes disk = ReadFileBytes("DBList");
  EXPECT_EQ(Slice(disk, 0, 15), Slice(original, 0, 15)) << "the header waits for the close";
  // Record 2 starts at byte 30. Its first four bytes become the link and take the old head of the
  // chain, -1 while the chain is empty.
  EXPECT_EQ(Le32At(disk, 30), -1);
  // Of the deleted record nothing is left: bytes 4 to 14 are copied from the header, the 0x77
  // planted in its padding included.
  EXPECT_EQ(Slice(disk, 34, 11), Slice(original, 4, 11)) << "the rest is the header record as read";

  EXPECT_EQ(DeleteRecord(f, 4), std::nullopt);
  // The newest deletion is the head, so the chain runs 4, 2, -1. The used count is then 6 - 2 - 1
  // = 3.
  EXPECT_EQ(f.FirstFree, 4);
  EXPECT_EQ(f.FreeCount, 2);
  EXPECT_EQ(UsedRecordCount(f), 3);
  EXPECT_EQ(CloseRecordFile(f), std::nullopt);

  disk = ReadFileBytes("DBList");
  ASSERT_EQ(disk.size(), original.size());
  // In order: first free 4, free count 2, the reserved value unchanged with its low byte first,
  // record size 15, and a zero where the padding held 0x77.
  Bytes header{4, 0, 0, 0, 2, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 15, 0, 0};
  EXPECT_EQ(Slice(disk, 0, 15), header);
  EXPECT_EQ(Le32At(disk, 60), 2) << "record 4 links to record 2";
  EXPECT_EQ(Le32At(disk, 30), -1) << "record 2 links to the old head";
  for (int n : {1, 3, 5}) EXPECT_EQ(Slice(disk, static_cast<std::size_t>(n) * 15, 15), Record(n)) << n;
}

TEST(DeleteRecordTest, HeaderCountsWrapIn32Bits) {
  RecordPc pc;
  RecordFileImage image;
  image.free_count = INT32_MAX;
  image.records = {Record(1), Record(2)};
  WriteFileBytes("DBList", image.Build());
  RecordFile f;
  OpenDbList(f);
  // Three records counted with the header, less 2,147,483,647 free and 1, make -2,147,483,645,
  // which still fits. The deletion below pushes the free count over the edge to INT32_MIN.
  EXPECT_EQ(UsedRecordCount(f), 3 - INT32_MAX - 1);
  EXPECT_EQ(DeleteRecord(f, 1), std::nullopt);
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
    RecordPc pc;
    WriteFileBytes("DBList", FileOf(2));
    RecordFile f;
    OpenDbList(f);
    EXPECT_EQ(DeleteRecord(f, 1), std::nullopt);
    std::vector<testing::FileOp> calls;
    // The writes, closes and deletes, in order (the name's look-ups between them aside).
    pc.files.FailWhen([&](const testing::FileCallRecord& call) {
      // The hook is set after DeleteRecord, so the single write it records is the header's. A
      // close before that write would lose the new chain head, and the delete comes last.
      if (call.op == testing::FileOp::Write || call.op == testing::FileOp::Close ||
          call.op == testing::FileOp::Delete) {
        calls.push_back(call.op);
      }
      return call.op == testing::FileOp::Delete ? c.delete_fault : 0;
    });
    EXPECT_EQ(EraseRecordFile(f), std::nullopt) << "a delete that fails is not reported";
    pc.files.FailWhen(nullptr);
    EXPECT_EQ(calls,
              (std::vector<testing::FileOp>{testing::FileOp::Write, testing::FileOp::Close, testing::FileOp::Delete}));
    EXPECT_EQ(testing::FileThere("DBList"), c.delete_fault != 0);
    if (c.delete_fault != 0) {
      // The file that survives the failed delete lets the header be looked at: its first four
      // bytes name record 1, deleted above.
      EXPECT_EQ(Le32At(ReadFileBytes("DBList"), 0), 1) << "the header was written";
    }
  }
}

TEST(InitRecordFilesTest, NeedsRoomForItsThreeBlocks) {
  // One byte too few and exactly enough: with 65,790 bytes the three blocks use up the heap and
  // leave 0 available.
  for (std::uint32_t heap : {65'789u, 65'790u}) {
    SCOPED_TRACE(heap);
    MachineProfile profile = VgaColourProfile();
    profile.heap_bytes = heap;
    // A plain Pc, since RecordPc would already have taken the blocks that this test asks for.
    Pc pc(profile);
    const RecordFileResult init = InitRecordFiles();
    if (heap < 65'790u) {
      EXPECT_EQ(init, (RecordFileFailure{kNotEnoughMemory, 0, "", RecordStep::Memory, 0})) << "no file and no record";
    } else {
      EXPECT_EQ(init, std::nullopt);
      EXPECT_EQ(HeapMemAvail(), 0u);
      EXPECT_EQ(RecordBuffer().size(), kRecordBufferBytes);
    }
  }
}

TEST(InitRecordFilesTest, FindsRoomAgainInEveryRun) {
  MachineProfile profile = VgaColourProfile();
  profile.heap_bytes = 65'790;  // room for exactly one set of blocks
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    // Each pass ends its session before the next begins. With no byte to spare, a block still
    // counted from an earlier run would make this start-up fail.
    Pc pc(profile);
    EXPECT_EQ(InitRecordFiles(), std::nullopt);
  }
  Pc pc(profile);
  EXPECT_EQ(InitRecordFiles(), std::nullopt);
  // A second start-up in one run gives the first one's blocks back.
  EXPECT_EQ(InitRecordFiles(), std::nullopt);
  EXPECT_EQ(RecordBuffer().size(), kRecordBufferBytes);
}

}  // namespace
}  // namespace dbdel
