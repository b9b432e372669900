// The list core: which entries it hands out, the bytes a removal writes, when
// the close erases, and the failures it hands back. Files are built byte by
// byte; nothing here draws or reports.
#include "dblist/list_core.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "records/record_test_helpers.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::DbEntry;
using testing::ReadFileBytes;
using testing::RecordFileImage;
using testing::WriteFileBytes;

// A fresh PC whose record layer has its buffers.
struct CorePc : testing::Pc {
  CorePc() { EXPECT_EQ(InitRecordFiles(), std::nullopt); }
};

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The entries in use of the open list, as the core hands them out.
std::vector<EntryInUse> ReadAll(DbList& list) {
  std::vector<EntryInUse> seen;
  const ListResult read = ReadEntriesInUse(list, [&seen](const EntryInUse& e) { seen.push_back(e); });
  EXPECT_EQ(read.outcome, ListOutcome::Done);
  return seen;
}

void Open(DbList& list) {
  const ListResult open = OpenDbList(list);
  ASSERT_EQ(open.outcome, ListOutcome::Done) << open.failure.code;
}

TEST(OpenDbList, TellsAFileThatWillNotOpenFromABrokenOne) {
  RecordFileImage wrong_size;
  wrong_size.record_size = 16;
  struct Case {
    const char* what;
    std::optional<Bytes> file;
    bool read_only;
    ListOutcome outcome;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false, ListOutcome::NotOpened, kDosFileNotFound},
      {"read-only", testing::DbListOf({"SALES"}), true, ListOutcome::NotOpened, kDosAccessDenied},
      {"a header for 16-byte records", wrong_size.Build(), false, ListOutcome::Failed, kRecordSizeMismatch},
      {"shorter than the header", Bytes(7, 0), false, ListOutcome::Failed, kRecordNotRead},
      {"good", testing::DbListOf({"SALES"}), false, ListOutcome::Done, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    if (c.file) WriteFileBytes("DBList", *c.file);
    if (c.read_only) testing::SetReadOnly("DBList", true);
    DbList list;
    const ListResult open = OpenDbList(list);
    EXPECT_EQ(open.outcome, c.outcome);
    if (c.outcome != ListOutcome::Done) {
      EXPECT_EQ(open.failure, (RecordFileFailure{c.code, 0, "DBList"}));
    }
  }
}

TEST(ReadEntriesInUse, HandsOutEveryEntryInUseInRecordOrder) {
  CorePc pc;
  RecordFileImage image;
  image.free_count = 3;  // off: it must hide nothing
  for (int n = 1; n <= 25; ++n) image.records.push_back(DbEntry("DB" + std::to_string(n), n % 4 == 2 ? 7 : 0));
  image.records[10] = DbEntry("", 0);  // an empty name is in use too
  WriteFileBytes("DBList", image.Build());
  DbList list;
  Open(list);
  const std::vector<EntryInUse> seen = ReadAll(list);
  std::vector<std::int32_t> records;
  for (const EntryInUse& e : seen) records.push_back(e.record);
  const std::vector<std::int32_t> expected = {1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21, 23, 24, 25};
  EXPECT_EQ(records, expected) << "past the twentieth, and past what the free count leaves";
  EXPECT_EQ(list.EntriesInUse, static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(seen[0].entry.DatabaseName(), "DB1");
  EXPECT_EQ(Bytes(seen[1].entry.bytes.begin(), seen[1].entry.bytes.end()), DbEntry("DB3"));
  EXPECT_EQ(seen[7].entry.DatabaseName(), "");

  // A second reading counts afresh.
  EXPECT_EQ(ReadAll(list).size(), expected.size());
  EXPECT_EQ(list.EntriesInUse, static_cast<std::int32_t>(expected.size()));
}

TEST(ReadEntriesInUse, StopsAtARecordThatCannotBeRead) {
  CorePc pc;
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}));
  DbList list;
  Open(list);
  int reads = 0;
  SetFileFaultHook([&reads](FileCall call) { return call == FileCall::Read && ++reads == 2 ? EIO : 0; });
  std::vector<std::int32_t> seen;
  const ListResult read = ReadEntriesInUse(list, [&seen](const EntryInUse& e) { seen.push_back(e.record); });
  SetFileFaultHook(nullptr);
  EXPECT_EQ(read.outcome, ListOutcome::Failed);
  EXPECT_EQ(read.failure, (RecordFileFailure{kRecordNotRead, 2, "DBList"}));
  EXPECT_EQ(seen, std::vector<std::int32_t>{1});
}

TEST(RemoveEntry, WritesTheHeadAsReadAndTheHeaderRecordsBytes) {
  struct Case {
    const char* what;
    std::int32_t first_free;
    std::int32_t status;  // what the removed record's bytes 0-3 become
  };
  const Case cases[] = {
      {"the chain's end value", -1, -1},
      {"a chain's head", 9, 9},
      {"no end value: 0 would read as in use", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    RecordFileImage image;
    image.first_free = c.first_free;
    image.free_count = 4;
    image.reserved = 0xA1B2C3D4;
    image.records = {DbEntry("ALPHA"), DbEntry("BRAVO"), DbEntry("CHARLIE")};
    Bytes before = image.Build();
    before[14] = 0x5E;  // header padding, carried into the removed record
    WriteFileBytes("DBList", before);
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    ASSERT_EQ(seen.size(), 3u);

    EXPECT_EQ(RemoveEntry(list, seen[1]).outcome, ListOutcome::Done);
    Bytes expected = before;
    for (std::size_t i = 0; i < 4; ++i) expected[30 + i] = static_cast<std::uint8_t>(c.status >> (8 * i));
    for (std::size_t i = 4; i < 15; ++i) expected[30 + i] = before[i];
    EXPECT_EQ(ReadFileBytes("DBList"), expected) << "the header waits for the close";

    EXPECT_EQ(CloseDbList(list, true).outcome, ListOutcome::Done);
    expected[14] = 0;  // the close writes the header's padding as zeros
    EXPECT_EQ(ReadFileBytes("DBList"), expected) << "the header keeps the values read";
  }
}

TEST(CloseDbList, ErasesOnlyWhenTheRemovedEntryWasTheOnlyOneInUse) {
  struct Case {
    const char* what;
    int in_use;
    int deleted;  // deleted records before the entries
    bool removed;
    bool erased;
  };
  const Case cases[] = {
      {"the only entry removed", 1, 2, true, true},
      {"the only entry kept", 1, 0, false, false},
      {"one of two removed", 2, 0, true, false},
      {"one of 21 removed", 21, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    RecordFileImage image;
    for (int n = 0; n < c.deleted; ++n) image.records.push_back(DbEntry("OLD", -1));
    for (int n = 0; n < c.in_use; ++n) image.records.push_back(DbEntry("DB" + std::to_string(n)));
    WriteFileBytes("DBList", image.Build());
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    if (c.removed) {
      EXPECT_EQ(RemoveEntry(list, seen.front()).outcome, ListOutcome::Done);
    }
    EXPECT_EQ(CloseDbList(list, c.removed).outcome, ListOutcome::Done);
    EXPECT_EQ(testing::FileThere("DBList"), !c.erased);
    if (!c.erased) {
      const Bytes disk = ReadFileBytes("DBList");
      EXPECT_EQ(Slice(disk, 0, 15), Slice(image.Build(), 0, 15)) << "the header as read";
    }
  }
}

TEST(CloseDbList, HandsBackAFailedHeaderWrite) {
  CorePc pc;
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA"}));
  DbList list;
  Open(list);
  ReadAll(list);
  SetFileFaultHook([](FileCall call) { return call == FileCall::Write ? ENOSPC : 0; });
  const ListResult close = CloseDbList(list, false);
  SetFileFaultHook(nullptr);
  EXPECT_EQ(close.outcome, ListOutcome::Failed);
  EXPECT_EQ(close.failure, (RecordFileFailure{kRecordNotWritten, 0, "DBList"}));
}

}  // namespace
}  // namespace dbdel
