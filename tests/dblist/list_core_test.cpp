// The list core: which entries it hands out, the bytes a removal writes, when
// the close erases, and the failures it hands back; reading in blocks and
// stopping on an ending signal; the lock, and what counts as a change by
// another program. Files are built byte by byte; nothing here draws or
// reports.
#include "dblist/list_core.h"
#include "support/file_double.h"
#include "support/record_failure_printer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record_test_helpers.h"
#include "support/lock_holder.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::DbEntry;
using testing::ReadFileBytes;
using testing::RecordFileImage;
using testing::WriteFileBytes;

// A fresh PC whose record layer has its buffers.
// A read of more than one record: the load's block read.
bool BlockRead(const testing::FileCallRecord& call) {
  // The header is one record long and a single-record read asks for no more than kEntrySize, so
  // the length alone singles out the block read. A fault tied to this test therefore leaves the
  // open's header read untouched.
  return call.op == testing::FileOp::Read && call.length > kEntrySize;
}

struct CorePc : testing::Pc {
  CorePc() { EXPECT_EQ(InitRecordFiles(), std::nullopt); }
  NoRemovalRecorder unrecorded;  // for the runs without a journal
};

// The range is not checked: from + count must not pass the end of bytes, or the iterators run
// outside the vector.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The entries in use of the open list, as the core hands them out.
std::vector<EntryInUse> ReadAll(DbList& list) {
  std::vector<EntryInUse> seen;
  const ListResult read = ReadEntriesInUse(list, [&seen](const EntryInUseView& e) { seen.push_back(e.Copy()); });
  EXPECT_EQ(read.outcome, ListOutcome::Succeeded);
  return seen;
}

void Open(DbList& list) {
  const ListResult open = OpenDbList(list);
  ASSERT_EQ(open.outcome, ListOutcome::Succeeded) << open.failure.code;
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
    RecordStep step;
    int system_error;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false, ListOutcome::NotOpened, kDosFileNotFound, RecordStep::Open, ENOENT},
      {"read-only", testing::DbListOf({"SALES"}), true, ListOutcome::NotOpened, kDosAccessDenied, RecordStep::Open, 0},
      {"a header for 16-byte records", wrong_size.Build(), false, ListOutcome::Failed, kRecordSizeMismatch,
       RecordStep::Header, 0},
      {"shorter than the header", Bytes(7, 0), false, ListOutcome::Failed, kRecordNotRead, RecordStep::Read, 0},
      {"good", testing::DbListOf({"SALES"}), false, ListOutcome::Succeeded, 0, RecordStep::Open, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    if (c.file) WriteFileBytes("DBList", *c.file);
    if (c.read_only) testing::SetReadOnly("DBList", true);
    DbList list;
    const ListResult open = OpenDbList(list);
    EXPECT_EQ(open.outcome, c.outcome);
    if (c.outcome != ListOutcome::Succeeded) {
      EXPECT_EQ(open.failure, (RecordFileFailure{c.code, 0, "DBList", c.step, c.system_error}));
    }
  }
}

TEST(ReadEntriesInUse, HandsOutEveryEntryInUseInRecordOrder) {
  CorePc pc;
  RecordFileImage image;
  image.free_count = 3;  // off: it must hide nothing
  // A status other than zero marks a deleted record. Here n % 4 == 2 picks 2, 6, 10, 14, 18 and
  // 22, so 19 of the 25 stay in use.
  for (int n = 1; n <= 25; ++n) image.records.push_back(DbEntry("DB" + std::to_string(n), n % 4 == 2 ? 7 : 0));
  image.records[10] = DbEntry("", 0);  // an empty name is in use too
  WriteFileBytes("DBList", image.Build());
  DbList list;
  Open(list);
  const std::vector<EntryInUse> seen = ReadAll(list);
  std::vector<std::int32_t> records;
  for (const EntryInUse& e : seen) records.push_back(e.record);
  // Index 10 in the image is record 11, which is in use with an empty name and comes out eighth,
  // as seen[7].
  const std::vector<std::int32_t> expected = {1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21, 23, 24, 25};
  EXPECT_EQ(records, expected) << "past the twentieth, and past what the free count leaves";
  EXPECT_EQ(list.EntriesInUse, static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(seen[0].entry.DatabaseName(), "DB1");
  // All the bytes of record 3 are compared, not just its name, because a removal later checks the
  // record against what was handed out.
  EXPECT_EQ(Bytes(seen[1].entry.bytes.begin(), seen[1].entry.bytes.end()), DbEntry("DB3"));
  EXPECT_EQ(seen[7].entry.DatabaseName(), "");

  // A second reading counts afresh.
  EXPECT_EQ(ReadAll(list).size(), expected.size());
  // A count carried over from the first reading would give 38 here.
  EXPECT_EQ(list.EntriesInUse, static_cast<std::int32_t>(expected.size()));
}

TEST(ReadEntriesInUse, StopsAtTheFirstRecordNotReadWhole) {
  struct Case {
    const char* what;
    int fault;
    std::int32_t record;               // the failure's
    std::vector<std::int32_t> handed;  // what came out before it
    int system_error;                  // the reason the failure carries
  };
  const Case cases[] = {
      {"the block read fails", EIO, 1, {}, EIO},
      {"it gives half its bytes: 22 of 45", testing::kShortTransfer, 2, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}));
    DbList list;
    Open(list);
    pc.files.FailWhen([&c](const testing::FileCallRecord& call) { return BlockRead(call) ? c.fault : 0; });
    std::vector<std::int32_t> seen;
    const ListResult read = ReadEntriesInUse(list, [&seen](const EntryInUseView& e) { seen.push_back(e.record); });
    pc.files.FailWhen(nullptr);
    EXPECT_EQ(read.outcome, ListOutcome::Failed);
    EXPECT_EQ(read.failure, (RecordFileFailure{kRecordNotRead, c.record, "DBList", RecordStep::Read, c.system_error}));
    EXPECT_EQ(seen, c.handed);
  }
}

// Two and a half blocks of records.
constexpr std::int32_t kB = kBlockRecords;
constexpr std::int32_t kRecords = 2 * kB + kB / 2;

// A list of kRecords records, all deleted but those named, which are in use.
Bytes ListInUseAt(const std::vector<std::int32_t>& in_use, std::int32_t records = kRecords) {
  RecordFileImage image;
  image.records.assign(static_cast<std::size_t>(records), DbEntry("GONE", -1));
  // Records count from 1 and the vector from 0, so record r is at index r - 1. Each r must lie in
  // 1 to records; nothing checks it. The name carries the number, so a test can tell that an entry
  // came from the right place.
  for (std::int32_t r : in_use) image.records[static_cast<std::size_t>(r - 1)] = DbEntry("R" + std::to_string(r));
  return image.Build();
}

TEST(ReadEntriesInUse, ReadsInLargeBlocksAndLosesNoRecordAtTheirEdges) {
  CorePc pc;
  const std::vector<std::int32_t> in_use = {1,      kB - 1,     kB,           kB + 1,  2 * kB - 1,
                                            2 * kB, 2 * kB + 1, kRecords - 1, kRecords};
  WriteFileBytes("DBList", ListInUseAt(in_use));
  DbList list;
  Open(list);
  int block_reads = 0;
  pc.files.FailWhen([&block_reads](const testing::FileCallRecord& call) {
    EXPECT_FALSE(call.op == testing::FileOp::Read && !BlockRead(call)) << "a record read on its own";
    block_reads += BlockRead(call);
    return 0;
  });
  std::vector<std::int32_t> records;
  std::vector<std::string> names;
  const ListResult read = ReadEntriesInUse(list, [&](const EntryInUseView& e) {
    records.push_back(e.record);
    names.push_back(e.entry.DatabaseName());
  });
  pc.files.FailWhen(nullptr);
  EXPECT_EQ(read.outcome, ListOutcome::Succeeded);
  EXPECT_EQ(records, in_use);
  EXPECT_EQ(names.back(), "R" + std::to_string(kRecords));
  EXPECT_EQ(list.EntriesInUse, 9);
  EXPECT_EQ(block_reads, 3) << "two and a half blocks";
}

// The blocks hand out the same entries in the same order, across the
// blocks' and the runs' edges, and find an entry by its number.
TEST(ReadEntriesInUse, BlocksHandOutTheSameEntries) {
  CorePc pc;
  std::vector<std::int32_t> in_use = {1, 2, 3, 63, 64, 65, 128, kB - 1, kB, kB + 1, kRecords};
  for (std::int32_t r = 200; r < 400; ++r) in_use.push_back(r);  // whole runs in use
  std::sort(in_use.begin(), in_use.end());
  WriteFileBytes("DBList", ListInUseAt(in_use));
  DbList list;
  Open(list);
  std::vector<std::int32_t> records;
  std::vector<std::int32_t> found;
  std::int32_t next_first = 1;
  const ListResult read = ReadEntryBlocks(list, [&](const EntryBlock& block) {
    EXPECT_EQ(block.First(), next_first);
    next_first += block.Count();
    block.ForEachInUse([&](const EntryInUseView& e) {
      records.push_back(e.record);
      EXPECT_EQ(e.entry.DatabaseName(), "R" + std::to_string(e.record));
    });
    for (std::int32_t n = block.First() - 1; n <= block.First() + block.Count(); ++n) {
      if (const std::optional<EntryInUseView> e = block.InUseAt(n)) {
        EXPECT_EQ(e->record, n);
        EXPECT_EQ(e->entry.DatabaseName(), "R" + std::to_string(n));
        found.push_back(n);
      }
    }
  });
  EXPECT_EQ(read.outcome, ListOutcome::Succeeded);
  EXPECT_EQ(next_first, kRecords + 1);
  EXPECT_EQ(records, in_use);
  EXPECT_EQ(found, in_use) << "each found once, by its own block";
  EXPECT_EQ(list.EntriesInUse, static_cast<std::int32_t>(in_use.size()));
}

TEST(ReadEntriesInUse, FindsAnEntryInUseWhereverItStandsAmongDeletedOnes) {
  // Short lists, where runs of deleted records are cut short by the end of
  // the file, and deleted records whose status is zero but for one byte.
  for (const std::int32_t records : {1, 2, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 129}) {
    for (const std::int32_t status : {-1, 0x100, 0x1000000}) {
      for (std::int32_t at = 1; at <= records; ++at) {
        SCOPED_TRACE(::testing::Message() << "record " << at << " of " << records << ", status " << status);
        CorePc pc;
        RecordFileImage image;
        image.records.assign(static_cast<std::size_t>(records), DbEntry("GONE", status));
        image.records[static_cast<std::size_t>(at - 1)] = DbEntry("HERE");
        WriteFileBytes("DBList", image.Build());
        DbList list;
        Open(list);
        const std::vector<EntryInUse> seen = ReadAll(list);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].record, at);
        EXPECT_EQ(seen[0].entry.DatabaseName(), "HERE");
      }
    }
  }
}

// A host that has been sent an ending signal once the load has asked it
// `quiet` times.
class SignalledHost : public testing::ScriptedHost {
 public:
  SignalledHost(int quiet, int signal) : quiet_(quiet), signal_(signal) {}
  // The count goes up after the comparison: with quiet 1 the first call sees 0 < 1 and answers 0,
  // the second sees 1 < 1 and answers the signal. From then on it keeps answering the signal,
  // unless quiet_for moves the limit.
  int EndSignal() const override { return asked_++ < quiet_ ? 0 : signal_; }
  int asked() const { return asked_; }
  // Quiet for the next `count` times it is asked.
  void quiet_for(int count) { quiet_ = asked_ + count; }

 private:
  int quiet_;
  int signal_;
  // Mutable because EndSignal is const in the host's interface, yet each call has to be counted.
  mutable int asked_ = 0;
};

TEST(ReadEntriesInUse, AnEndingSignalStopsTheReadingBetweenBlocks) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TempDir dir;
    SignalledHost host(1, signal);  // quiet for the first block only
    testing::FileDouble files;
    MachineSession session(host, files);
    ASSERT_EQ(InitRecordFiles(), std::nullopt);
    WriteFileBytes("DBList", ListInUseAt({1, kB, kB + 1, kRecords}));
    const Bytes before = ReadFileBytes("DBList");
    DbList list;
    Open(list);
    std::vector<std::int32_t> seen;
    const ListResult read = ReadEntriesInUse(list, [&seen](const EntryInUseView& e) { seen.push_back(e.record); });
    EXPECT_EQ(read.outcome, ListOutcome::Stopped);
    EXPECT_EQ(read.signal, signal);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, kB})) << "the first block, and no more";
    EXPECT_EQ(host.asked(), 2);
    EXPECT_EQ(ReadFileBytes("DBList"), before);
  }
}

// The descriptors this process has open.
std::size_t OpenDescriptors() {
  // The iterator has a descriptor of its own open while it counts, so the result is one too high
  // each time. Only the difference between two calls means anything. The path exists on Linux
  // only.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(OpenDbList, AListAnotherProcessHoldsIsLockedUntilItLetsGo) {
  CorePc pc;
  WriteFileBytes("DBList", testing::DbListOf({"SALES"}));
  testing::LockHolder other("DBList");
  ASSERT_TRUE(other.holds());
  const std::size_t descriptors = OpenDescriptors();
  DbList list;
  const ListResult open = OpenDbList(list);
  EXPECT_EQ(open.outcome, ListOutcome::Locked);
  EXPECT_EQ(open.failure, (RecordFileFailure{kDosLockViolation, 0, "DBList", RecordStep::Open, 0}));
  EXPECT_FALSE(list.Records.File.open);
  EXPECT_EQ(OpenDescriptors(), descriptors) << "the failed attempt left its descriptor open";
  // Only to read it, a list needs no lock.
  DbList listing;
  EXPECT_EQ(OpenDbList(listing, kListFileName, DbListAccess::ReadOnly).outcome, ListOutcome::Succeeded);

  other.Release();
  EXPECT_EQ(OpenDbList(list).outcome, ListOutcome::Succeeded);
  // Now this list holds it against other opens, even in this process.
  DbList second;
  EXPECT_EQ(OpenDbList(second).outcome, ListOutcome::Locked);
  EXPECT_EQ(CloseDbList(list, false, pc.unrecorded).outcome, ListOutcome::Succeeded);
  EXPECT_EQ(OpenDbList(second).outcome, ListOutcome::Succeeded);
}

TEST(OpenDbList, AFileSystemWithoutLocksDoesNotStopTheOpen) {
  CorePc pc;
  WriteFileBytes("DBList", testing::DbListOf({"SALES"}));
  pc.files.FailEvery(testing::FileOp::Lock, ENOLCK);
  DbList list;
  EXPECT_EQ(OpenDbList(list).outcome, ListOutcome::Succeeded);
  pc.files.FailWhen(nullptr);
  EXPECT_EQ(ReadAll(list).size(), 1u);
}

// Another program's list of names put in DBList's place (another file).
void PutInPlace(std::initializer_list<std::string_view> names) {
  // The new list is written under another name and renamed over DBList, which gives the name a
  // different inode. A list already open still refers to the old file, so only a comparison of
  // identities can notice the swap.
  WriteFileBytes("DBList.new", testing::DbListOf(names));
  std::filesystem::rename("DBList.new", "DBList");
}

// Another program's change of one byte of DBList, in place.
void Patch(std::size_t at, std::uint8_t value) {
  // The position must lie inside the file; it is not checked.
  Bytes bytes = ReadFileBytes("DBList");
  bytes[at] = value;
  WriteFileBytes("DBList", bytes);
}

// A recorder that notes what it is told, and what DBList held when it was
// told of the removal; it answers `record`.
struct NotingRecorder : RemovalRecorder {
  std::uint64_t limit = 1 << 20;
  bool answer = true;
  std::vector<PlannedRemoval> removals;
  Bytes list_when_told;
  std::vector<std::string> outcomes;  // "done", "erased" or "failed: REASON"
  bool Keeps() const override { return true; }
  std::uint64_t KeptListLimit() const override { return limit; }
  bool Removing(const PlannedRemoval& removal) override {
    removals.push_back(removal);
    list_when_told = ReadFileBytes("DBList");
    return answer;
  }
  void Done(bool erased) override { outcomes.push_back(erased ? "erased" : "done"); }
  void Failed(std::string_view reason) override { outcomes.push_back("failed: " + std::string(reason)); }
};

// Other programs' changes while the list is open: which of them make the
// removal write nothing (Changed), and which it goes through; the recorder
// hears only of a removal whose checks passed.
TEST(RemoveEntry, WritesNothingWhenDBListIsNotWhatWasRead) {
  struct Case {
    const char* what;
    void (*change)();
    bool removes;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"another entry added",
       [] {
         WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE", "D"}));
       },
       true},
      {"another entry removed", [] { Patch(15 + 0, 0xFF); }, true},
      {"the header's free count", [] { Patch(4, 1); }, false},
      {"the header's padding", [] { Patch(14, 1); }, false},
      {"the chosen entry's name", [] { Patch(30 + 5, 'b'); }, false},
      {"the chosen entry removed", [] { Patch(30 + 0, 0xFF); }, false},
      {"the file cut before the chosen record", [] { std::filesystem::resize_file("DBList", 30); }, false},
      {"the file cut inside it", [] { std::filesystem::resize_file("DBList", 40); }, false},
      {"another list of the same bytes put in its place",
       [] {
         PutInPlace({"ALPHA", "BRAVO", "CHARLIE"});
       },
       false},
      {"the name deleted", [] { std::filesystem::remove("DBList"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}));
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    c.change();
    const bool there = testing::FileThere("DBList");
    const Bytes changed = there ? ReadFileBytes("DBList") : Bytes{};
    NotingRecorder recorder;
    const ListResult removal = RemoveEntry(list, seen[1], recorder);
    EXPECT_EQ(removal.outcome, c.removes ? ListOutcome::Succeeded : ListOutcome::Changed);
    EXPECT_EQ(recorder.removals.size(), c.removes ? 1u : 0u);
    if (!c.removes) {
      EXPECT_EQ(testing::FileThere("DBList"), there);
      if (there) {
        EXPECT_EQ(ReadFileBytes("DBList"), changed) << "something was written";
      }
    } else {
      EXPECT_NE(Slice(ReadFileBytes("DBList"), 30, 4), Bytes(4, 0)) << "the chosen record is still in use";
    }
  }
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

    EXPECT_EQ(RemoveEntry(list, seen[1], pc.unrecorded).outcome, ListOutcome::Succeeded);
    Bytes expected = before;
    for (std::size_t i = 0; i < 4; ++i) expected[30 + i] = static_cast<std::uint8_t>(c.status >> (8 * i));
    for (std::size_t i = 4; i < 15; ++i) expected[30 + i] = before[i];
    EXPECT_EQ(ReadFileBytes("DBList"), expected) << "the header waits for the close";

    EXPECT_EQ(CloseDbList(list, true, pc.unrecorded).outcome, ListOutcome::Succeeded);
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
      EXPECT_EQ(RemoveEntry(list, seen.front(), pc.unrecorded).outcome, ListOutcome::Succeeded);
    }
    EXPECT_EQ(CloseDbList(list, c.removed, pc.unrecorded).outcome, ListOutcome::Succeeded);
    EXPECT_EQ(testing::FileThere("DBList"), !c.erased);
    if (!c.erased) {
      const Bytes disk = ReadFileBytes("DBList");
      EXPECT_EQ(Slice(disk, 0, 15), Slice(image.Build(), 0, 15)) << "the header as read";
    }
  }
}

TEST(CloseDbList, LeavesAHeaderAnotherProgramWroteAsItIs) {
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "after a removal" : "after N");
    CorePc pc;
    WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO"}));
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    if (removed) {
      ASSERT_EQ(RemoveEntry(list, seen[0], pc.unrecorded).outcome, ListOutcome::Succeeded);
    }
    Bytes other = ReadFileBytes("DBList");
    other[0] = 2;  // FirstFree: another program put record 2 on the chain
    other[4] = 1;  // and counted it
    WriteFileBytes("DBList", other);
    EXPECT_EQ(CloseDbList(list, removed, pc.unrecorded).outcome, ListOutcome::Succeeded);
    EXPECT_EQ(ReadFileBytes("DBList"), other);
  }
}

TEST(CloseDbList, ErasesOnlyAFileThatStillHoldsNoEntryAndIsStillNamed) {
  struct Case {
    const char* what;
    void (*change)();
    bool erased;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"an entry added since the load",
       [] {
         Bytes bytes = ReadFileBytes("DBList");
         const Bytes entry = DbEntry("NEW");
         bytes.insert(bytes.end(), entry.begin(), entry.end());
         WriteFileBytes("DBList", bytes);
       },
       false},
      {"another list put in its place", [] { PutInPlace({"OTHER"}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    WriteFileBytes("DBList", testing::DbListOf({"ALPHA"}));
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    ASSERT_EQ(RemoveEntry(list, seen[0], pc.unrecorded).outcome, ListOutcome::Succeeded);
    c.change();
    const Bytes changed = ReadFileBytes("DBList");
    EXPECT_EQ(CloseDbList(list, true, pc.unrecorded).outcome, ListOutcome::Succeeded);
    EXPECT_EQ(testing::FileThere("DBList"), !c.erased);
    if (!c.erased) {
      EXPECT_EQ(ReadFileBytes("DBList"), changed);
    }
  }
}

// The recorder is told the removal before its first write, with what it
// will write and the file's identity and permission bits; the only entry's
// removal carries the whole file up to the recorder's limit, a tail shorter
// than a record included; the close tells it done or erased.
TEST(RemoveEntry, TellsTheRecorderWhatItWillWriteBeforeItWrites) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::size_t tail;     // bytes past the last whole record
    std::uint64_t limit;  // the recorder's
    bool kept;
    const char* outcome;
  };
  const Case cases[] = {
      {"one of three", {"ALPHA", "BRAVO", "CHARLIE"}, 0, 1 << 20, false, "done"},
      {"the only entry", {"ALPHA"}, 0, 1 << 20, true, "erased"},
      {"the only entry, with a tail", {"ALPHA"}, 7, 1 << 20, true, "erased"},
      {"the only entry, at the limit", {"ALPHA"}, 0, 30, true, "erased"},
      {"the only entry, past the limit", {"ALPHA"}, 0, 29, false, "erased"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorePc pc;
    RecordFileImage image;
    image.first_free = 0;  // no end value: the removal writes -1
    image.reserved = 0xA1B2C3D4;
    for (const std::string& name : c.names) image.records.push_back(DbEntry(name));
    Bytes before = image.Build();
    before[14] = 0x5E;
    before.insert(before.end(), c.tail, 0x77);
    WriteFileBytes("DBList", before);
    ASSERT_EQ(::chmod("DBList", 0640), 0);
    struct stat st {};
    ASSERT_EQ(::stat("DBList", &st), 0);
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    const EntryInUse& chosen = seen.size() == 3 ? seen[1] : seen[0];
    NotingRecorder recorder;
    recorder.limit = c.limit;
    EXPECT_EQ(RemoveEntry(list, chosen, recorder).outcome, ListOutcome::Succeeded);
    ASSERT_EQ(recorder.removals.size(), 1u);
    EXPECT_EQ(recorder.list_when_told, before) << "told after a write";
    const PlannedRemoval& told = recorder.removals[0];
    const std::size_t at = static_cast<std::size_t>(chosen.record) * kEntrySize;
    EXPECT_EQ(told.record, chosen.record);
    EXPECT_EQ(Bytes(told.before.begin(), told.before.end()), Slice(before, at, kEntrySize));
    EXPECT_EQ(Bytes(told.after.begin(), told.after.end()), Slice(ReadFileBytes("DBList"), at, kEntrySize));
    EXPECT_EQ(Slice(Bytes(told.after.begin(), told.after.end()), 0, 4), Bytes(4, 0xFF));
    EXPECT_EQ(Bytes(told.header.begin(), told.header.end()), Slice(before, 0, kEntrySize));
    EXPECT_EQ(told.only_entry, c.names.size() == 1);
    EXPECT_EQ(told.identity,
              (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}));
    EXPECT_EQ(told.permissions, 0640u);
    EXPECT_EQ(told.list, c.kept ? std::optional<std::string>(std::string(before.begin(), before.end())) : std::nullopt);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_EQ(CloseDbList(list, true, recorder).outcome, ListOutcome::Succeeded);
    EXPECT_EQ(recorder.outcomes, std::vector<std::string>{c.outcome});
  }
}

// A recorder that refuses stops the removal; a signal that came while it
// recorded stops it too, and it hears why; a record write that fails is
// told as failed only while the record is as loaded.
TEST(RemoveEntry, WritesNothingUnrecordedAndTellsAFailureThatWroteNothing) {
  const Bytes before = testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"});
  {
    SCOPED_TRACE("the recorder refuses");
    CorePc pc;
    WriteFileBytes("DBList", before);
    DbList list;
    Open(list);
    NotingRecorder recorder;
    recorder.answer = false;
    EXPECT_EQ(RemoveEntry(list, ReadAll(list)[1], recorder).outcome, ListOutcome::NotRecorded);
    EXPECT_EQ(ReadFileBytes("DBList"), before);
    EXPECT_TRUE(recorder.outcomes.empty());
  }
  {
    SCOPED_TRACE("a signal came while it recorded");
    testing::TempDir dir;
    SignalledHost host(0, SIGTERM);
    testing::FileDouble files;
    MachineSession session(host, files);
    ASSERT_EQ(InitRecordFiles(), std::nullopt);
    WriteFileBytes("DBList", before);
    DbList list;
    Open(list);
    std::vector<EntryInUse> seen;
    host.quiet_for(1);  // the load's one block
    ASSERT_EQ(ReadEntriesInUse(list, [&seen](const EntryInUseView& e) { seen.push_back(e.Copy()); }).outcome,
              ListOutcome::Succeeded);
    NotingRecorder recorder;
    const ListResult removal = RemoveEntry(list, seen[1], recorder);
    EXPECT_EQ(removal.outcome, ListOutcome::Stopped);
    EXPECT_EQ(removal.signal, SIGTERM);
    EXPECT_EQ(ReadFileBytes("DBList"), before);
    EXPECT_EQ(recorder.outcomes, std::vector<std::string>{"failed: ended by signal 15 before DBList was written"});
  }
  const struct {
    const char* what;
    int fault;
    bool told;
  } writes[] = {{"the status's write fails", EIO, true},
                {"the status's write is cut short", testing::kShortTransfer, false}};
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    CorePc pc;
    WriteFileBytes("DBList", before);
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    NotingRecorder recorder;
    pc.files.FailNth(testing::FileOp::Write, "DBList", 0, w.fault);
    EXPECT_EQ(RemoveEntry(list, seen[1], recorder).outcome, ListOutcome::Failed);
    const std::vector<std::string> failed = {"failed: DBList, record 2: cannot write" +
                                             std::string(w.fault == EIO ? ": Input/output error" : "") + " (101)"};
    EXPECT_EQ(recorder.outcomes, w.told ? failed : std::vector<std::string>{});
  }
}

TEST(CloseDbList, HandsBackAFailedHeaderWrite) {
  CorePc pc;
  Bytes bytes = testing::DbListOf({"ALPHA"});
  bytes[14] = 0x5A;  // a header tail that the close writes as zero
  WriteFileBytes("DBList", bytes);
  DbList list;
  Open(list);
  ReadAll(list);
  pc.files.FailEvery(testing::FileOp::Write, ENOSPC);
  const ListResult close = CloseDbList(list, false, pc.unrecorded);
  pc.files.FailWhen(nullptr);
  EXPECT_EQ(close.outcome, ListOutcome::Failed);
  EXPECT_EQ(close.failure, (RecordFileFailure{kRecordNotWritten, 0, "DBList", RecordStep::Write, ENOSPC}));
}

// A header that already holds what the close would write is not written
// again, nor synced: a removal, or an answer "N", costs no write for it.
TEST(CloseDbList, LeavesAHeaderThatHoldsWhatItWouldWrite) {
  for (const std::uint8_t tail : {0x00, 0x5A}) {
    SCOPED_TRACE(static_cast<int>(tail));
    CorePc pc;
    Bytes bytes = testing::DbListOf({"ALPHA", "BRAVO"});
    bytes[14] = tail;
    WriteFileBytes("DBList", bytes);
    DbList list;
    Open(list);
    const std::vector<EntryInUse> seen = ReadAll(list);
    ASSERT_EQ(RemoveEntry(list, seen[1], pc.unrecorded).outcome, ListOutcome::Succeeded);
    const std::size_t before = pc.files.log().size();
    ASSERT_EQ(CloseDbList(list, true, pc.unrecorded).outcome, ListOutcome::Succeeded);
    const auto header_writes =
        std::count_if(pc.files.log().begin() + static_cast<std::ptrdiff_t>(before), pc.files.log().end(),
                      [](const testing::FileCallRecord& call) {
                        return call.op == testing::FileOp::Write || call.op == testing::FileOp::Sync;
                      });
    EXPECT_EQ(header_writes, tail == 0 ? 0 : 2);
    EXPECT_EQ(ReadFileBytes("DBList")[14], 0);
  }
}

// Another program that puts another file under the name while the record
// is written (here as its sync runs) makes the removal void: the write went
// into a file no one reads. Replaced, the recorder told why, nothing more
// written; the list under the name is the other program's, untouched.
TEST(RemoveEntry, ANameReplacedDuringTheWriteIsReplacedNotDone) {
  CorePc pc;
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO"}));
  DbList list;
  Open(list);
  const std::vector<EntryInUse> seen = ReadAll(list);
  const Bytes other = testing::DbListOf({"OTHER", "LIST"});
  pc.files.FailWhen([&](const testing::FileCallRecord& call) {
    if (call.op == testing::FileOp::Sync && call.path == "DBList" && !testing::FileThere("DBList.new")) {
      WriteFileBytes("DBList.new", other);
      std::filesystem::rename("DBList.new", "DBList");
    }
    return 0;
  });
  NotingRecorder recorder;
  EXPECT_EQ(RemoveEntry(list, seen[1], recorder).outcome, ListOutcome::Replaced);
  pc.files.FailWhen(nullptr);
  EXPECT_TRUE(list.Removed);
  EXPECT_EQ(recorder.outcomes, std::vector<std::string>{"failed: " + std::string(kReplacedDuringRemoval)});
  EXPECT_EQ(ReadFileBytes("DBList"), other);
}

// A DBList that is a symbolic link is written through, and never erased: the
// link and the file it leads to both stay, the entry removed in the file.
TEST(CloseDbList, NeverErasesASymbolicLink) {
  CorePc pc;
  WriteFileBytes("real-list", testing::DbListOf({"ALPHA"}));
  std::filesystem::create_symlink("real-list", "DBList");
  DbList list;
  Open(list);
  const std::vector<EntryInUse> seen = ReadAll(list);
  ASSERT_EQ(RemoveEntry(list, seen[0], pc.unrecorded).outcome, ListOutcome::Succeeded);
  NotingRecorder recorder;
  ASSERT_EQ(CloseDbList(list, true, recorder).outcome, ListOutcome::Succeeded);
  EXPECT_FALSE(list.Erased);
  EXPECT_EQ(recorder.outcomes, std::vector<std::string>{"done"});
  EXPECT_TRUE(std::filesystem::is_symlink("DBList"));
  EXPECT_NE(Slice(ReadFileBytes("real-list"), 15, 4), Bytes(4, 0)) << "the entry is still in use";
}

// A recorder that keeps nothing costs the removal no call: the calls are
// those a keeping one's removal makes without the planning's status of
// DBList and its read of the whole file, and without the record's read
// after a failed write.
TEST(RemoveEntry, ARecorderThatKeepsNothingCostsNoCall) {
  struct Case {
    const char* what;
    bool only_entry;
    int write_fault;
    std::vector<std::string> planning;  // the calls made only for a keeping recorder
  };
  const Case cases[] = {
      {"one of two", false, 0, {"status DBList"}},
      {"the only entry", true, 0, {"status DBList", "read DBList @0+30"}},
      {"a failed write", false, EIO, {"status DBList", "read DBList @15+15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> calls[2];
    for (const bool keeps : {true, false}) {
      CorePc pc;
      WriteFileBytes("DBList", c.only_entry ? testing::DbListOf({"ALPHA"}) : testing::DbListOf({"ALPHA", "BRAVO"}));
      DbList list;
      Open(list);
      const EntryInUse chosen = ReadAll(list)[0];
      pc.files.ClearLog();
      if (c.write_fault != 0) pc.files.FailNth(testing::FileOp::Write, "DBList", 0, c.write_fault);
      NotingRecorder noting;
      RemovalRecorder& recorder = keeps ? noting : static_cast<RemovalRecorder&>(pc.unrecorded);
      if (RemoveEntry(list, chosen, recorder).outcome == ListOutcome::Succeeded) {
        EXPECT_EQ(CloseDbList(list, true, recorder).outcome, ListOutcome::Succeeded);
      }
      calls[keeps ? 0 : 1] = pc.files.DescribedLog();
    }
    // The planning's calls, in order, once the checks (the last of which
    // reads the chosen record) have passed.
    std::vector<std::string> without = calls[0];
    auto from = std::find(without.begin(), without.end(), "read DBList @15+15");
    for (const std::string& call : c.planning) {
      from = std::find(from, without.end(), call);
      ASSERT_NE(from, without.end()) << call;
      from = without.erase(from);
    }
    EXPECT_EQ(calls[1], without);
  }
}

// A directory that cannot be read while the list's name is looked for (it
// may be there in another spelling) is a failed read of DBList, not a list
// that cannot be opened.
TEST(OpenDbList, ADirectoryThatCannotBeReadIsAFailedRead) {
  CorePc pc;
  WriteFileBytes("dblist", testing::DbListOf({"ALPHA"}));
  pc.files.FailEvery(testing::FileOp::ReadDirectory, EIO);
  DbList list;
  const ListResult open = OpenDbList(list);
  EXPECT_EQ(open.outcome, ListOutcome::Failed);
  EXPECT_EQ(open.failure, ListNameNotRead(EIO));
  EXPECT_EQ(open.failure, (RecordFileFailure{kRecordNotRead, 0, "DBList", RecordStep::Read, EIO}));
}

}  // namespace
}  // namespace dbdel
