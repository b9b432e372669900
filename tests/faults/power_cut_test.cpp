// A power cut at every moment of a removal, in both front ends (the screen's
// removal and `--remove-record N --yes`): the file double enumerates every
// disk a cut right after each file call could leave, and each table below
// lists, stretch by stretch of the run, what those images hold.
//
// Each image is told by the state of DBList's header (as read, or as the
// close writes it: FirstFree to RecordSize as read, zeros after) and of the
// chosen record (intact; removed as the removal writes it; removed, torn: a
// status that is not 0 with other bytes not yet all written; or in use under
// changed bytes, the one state that must never be).
//
// The removal is durable and ordered: a record inside one sector (which a
// cut keeps or loses whole) is written in one write and synced; one that
// crosses a sector boundary has its status (bytes 0-3) written and synced,
// then its other bytes; then the header at the close, synced, unless it
// already holds what the close writes; after an erase the directory. So at every cut every other
// record is as it was, the header is as read or as the close writes it, and
// the chosen record is intact or removed (its status not 0), never in use
// under changed bytes; and once the run has reported the removal, a cut
// leaves exactly what it reported.
//
// Both run with the journal of removals, whose removal line is written and
// synced before the first write to DBList: no cut may leave DBList changed
// (a record not intact, or no DBList) without that whole line in the
// journal, which the kinds would tell as NOT JOURNALED.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
#include "journal/removal_journal.h"
#include "main/run_dbdel.h"
#include "script/script_mode.h"
#include "support/captured_output.h"
#include "support/scripted_host.h"

namespace dbdel::faults {
namespace {

namespace keys = testing::keys;

// A DBList of `records` records in which `chosen` is the first entry in use:
// the records before it are deleted (the header's FirstFree names the last
// of them, so that a status's high bytes are zeros), and so are those after
// it but the next `after` ones. The header's tail byte is `tail`: not zero,
// the header the close writes shows.
Bytes ListFor(int chosen, int records, int after, std::uint8_t tail) {
  testing::RecordFileImage image;
  image.first_free = chosen - 1;
  image.free_count = records - 1 - after;
  image.reserved = 0xA1B2C3D4;
  for (int r = 1; r <= records; ++r) {
    const bool in_use = r == chosen || (r > chosen && r <= chosen + after);
    image.records.push_back(testing::DbEntry("R" + std::to_string(r), in_use ? 0 : r - 1 == 0 ? -1 : r - 1));
  }
  Bytes bytes = image.Build();
  bytes[14] = tail;
  return bytes;
}

// The record as the removal leaves it: the header's FirstFree, then its bytes 4 to 14.
Bytes Removed(const Bytes& list) { return Bytes(list.begin(), list.begin() + kRecordSize); }

// The words of the tables for the header's and the chosen record's states.
constexpr const char* kAsRead = "header as read";
constexpr const char* kAsWritten = "header as written";
constexpr const char* kIntact = "record intact";
constexpr const char* kRemoved = "record removed";
constexpr const char* kTorn = "record removed, torn";
constexpr const char* kGarbled = "RECORD IN USE UNDER CHANGED BYTES";

// Whether the image's journal holds the whole removal line of the chosen
// record as it was before.
bool Journaled(const testing::DiskImage& image, const Bytes& before, std::size_t chosen) {
  const auto journal = image.files.find(std::string(kJournal));
  if (journal == image.files.end()) return false;
  const auto at = static_cast<std::ptrdiff_t>(chosen * kRecordSize);
  const Bytes record(before.begin() + at, before.begin() + at + kRecordSize);
  for (const std::optional<JournalEvent>& event : JournalEventsOf(journal->second)) {
    const auto* removal = event ? std::get_if<RemovalEvent>(&*event) : nullptr;
    if (removal != nullptr && removal->record == static_cast<std::int32_t>(chosen) &&
        Bytes(removal->before.begin(), removal->before.end()) == record) {
      return true;
    }
  }
  return false;
}

// What an image holds, in the words of the tables.
std::string Kind(const testing::DiskImage& image, const Bytes& before, std::size_t chosen) {
  const std::string unjournaled = Journaled(image, before, chosen) ? "" : ", NOT JOURNALED";
  const auto it = image.files.find("DBList");
  if (it == image.files.end()) return "no DBList" + unjournaled;
  const Bytes& bytes = it->second;
  if (bytes.size() != before.size()) return "DBList of another size";
  const auto at = static_cast<std::ptrdiff_t>(chosen * kRecordSize);
  const Bytes header(bytes.begin(), bytes.begin() + kRecordSize);
  Bytes written(before.begin(), before.begin() + kRecordSize);
  written[kHeaderFields] = 0;
  std::string kind = header == Bytes(before.begin(), before.begin() + kRecordSize) ? kAsRead
                     : header == written                                           ? kAsWritten
                                                                                   : "header changed";
  const Bytes record(bytes.begin() + at, bytes.begin() + at + kRecordSize);
  const char* state = record == Bytes(before.begin() + at, before.begin() + at + kRecordSize) ? kIntact
                      : record == Removed(before)                                             ? kRemoved
                      : Le32(record, 0) != 0                                                  ? kTorn
                                                                                              : kGarbled;
  kind = kind + ", " + state;
  if (state == kRemoved || state == kTorn) kind += unjournaled;
  for (std::size_t i = kRecordSize; i < bytes.size(); ++i) {
    if (i / kRecordSize != chosen && bytes[i] != before[i]) return kind + ", OTHER RECORDS CHANGED";
  }
  return kind;
}

// Every cut point of the run the double logged, as stretches.
std::vector<Stretch> Stretches(const testing::FileDouble& files, const Bytes& before, std::size_t chosen) {
  std::vector<Stretch> stretches;
  for (std::size_t k = 0; k <= files.log().size(); ++k) {
    std::set<std::string> kinds;
    for (const testing::DiskImage& image : files.ImagesAfter(k)) {
      EXPECT_EQ(image.files.at("CONTROL"), testing::ControlBytes(14, 1, 0x1E, 0x4F));
      kinds.insert(Kind(image, before, chosen));
    }
    if (stretches.empty() || stretches.back().kinds != kinds) {
      stretches.push_back({k == 0 ? "" : faults::Describe(files.log()[k - 1]), kinds});
    }
  }
  return stretches;
}

struct Scenario {
  const char* what;
  int chosen;
  int records;
  int after;
  std::vector<Stretch> expected;  // the same in both front ends
  std::uint8_t tail = 0x5A;       // the header's byte 14
};

// Runs the removal of the scenario's record in one front end, the disk
// counting as synced at the start, and returns the stretches of its cuts.
std::vector<Stretch> CutsOf(const Scenario& s, bool on_screen) {
  testing::TempDir dir;
  const Bytes list = ListFor(s.chosen, s.records, s.after, s.tail);
  testing::WriteFileBytes("CONTROL", testing::ControlBytes(14, 1, 0x1E, 0x4F));
  testing::WriteFileBytes("DBList", list);
  testing::FileDouble files;
  files.MarkDurable();
  if (on_screen) {
    testing::ScriptedHost host{keys::kEnter, keys::Char('y')};
    RemovalJournal journal(files, TestJournal(), JournalNeed::GoOn);
    EXPECT_EQ(RunDbdel(host, files, journal), 0);
    EXPECT_EQ(journal.failure(), "");
  } else {
    testing::CapturedOutput err(STDERR_FILENO);
    const CommandLine line = ReadCommandLine({"--remove-record", std::to_string(s.chosen), "--yes"});
    EXPECT_EQ(RunScriptMode(line, NameCharset(NameEncoding::AsciiOnly), files, TestJournal()), kScriptDone);
  }
  return Stretches(files, list, static_cast<std::size_t>(s.chosen));
}

// Every pairing of a header state with a record state.
std::set<std::string> Pairs(std::initializer_list<const char*> headers, std::initializer_list<const char*> records) {
  std::set<std::string> kinds;
  for (const char* header : headers) {
    for (const char* record : records) kinds.insert(std::string(header) + ", " + record);
  }
  return kinds;
}

std::set<std::string> With(std::set<std::string> kinds, const char* more) {
  kinds.insert(more);
  return kinds;
}

// The stretches of a durable removal of the record at byte `at`: its status
// written (torn or not, the record is as it was or removed) and synced, its
// other bytes written and synced, the header written and synced.
std::vector<Stretch> DurableRemoval(std::uint64_t at) {
  const std::string status = "write DBList @" + std::to_string(at);
  const std::string rest = "write DBList @" + std::to_string(at + 4);
  return {{"", Pairs({kAsRead}, {kIntact})},
          {status, Pairs({kAsRead}, {kIntact, kTorn})},
          {"sync DBList", Pairs({kAsRead}, {kTorn})},
          {rest, Pairs({kAsRead}, {kTorn, kRemoved})},
          {"sync DBList", Pairs({kAsRead}, {kRemoved})},
          {"write DBList @0", Pairs({kAsRead, kAsWritten}, {kRemoved})},
          {"sync DBList", Pairs({kAsWritten}, {kRemoved})}};
}

// The same of a record inside one sector: one write, kept or lost whole,
// and its sync; then the header, unless it already holds what is written.
std::vector<Stretch> OneWriteRemoval(std::uint64_t at, bool header_written = true) {
  std::vector<Stretch> stretches = {{"", Pairs({kAsRead}, {kIntact})},
                                    {"write DBList @" + std::to_string(at), Pairs({kAsRead}, {kIntact, kRemoved})},
                                    {"sync DBList", Pairs({kAsRead}, {kRemoved})}};
  if (header_written) {
    stretches.push_back({"write DBList @0", Pairs({kAsRead, kAsWritten}, {kRemoved})});
    stretches.push_back({"sync DBList", Pairs({kAsWritten}, {kRemoved})});
  }
  return stretches;
}

// The erase: the removal, then the delete, kept or lost until the directory
// is synced.
std::vector<Stretch> DurableErase(std::uint64_t at) {
  std::vector<Stretch> stretches = OneWriteRemoval(at);
  stretches.push_back({"delete DBList", With(Pairs({kAsWritten}, {kRemoved}), "no DBList")});
  stretches.push_back({"sync-directory .", {"no DBList"}});
  return stretches;
}

// The last stretch of each run lasts to its end: what a cut after the
// removal was reported as done leaves, which is what was reported.
TEST(PowerCut, WhatEachCutOfARemovalLeaves) {
  const Scenario scenarios[] = {
      {"a record inside one sector", 2, 4, 2, OneWriteRemoval(2 * kRecordSize)},
      // A header whose tail is already zero is what the close writes: it
      // is left as it is, with no write and no sync.
      {"a record inside one sector, the header as the close writes it", 2, 4, 2,
       OneWriteRemoval(2 * kRecordSize, false), 0},
      // The status's sectors are kept or lost on their own, but nothing else
      // of the record is written until the status is durable.
      {"a record whose status crosses a sector boundary", 34, 36, 2, DurableRemoval(34 * kRecordSize)},
      {"a record whose status and name lie in different sectors", 68, 70, 2, DurableRemoval(68 * kRecordSize)},
      {"the erase", 3, 3, 0, DurableErase(3 * kRecordSize)},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    for (const bool on_screen : {true, false}) {
      SCOPED_TRACE(on_screen ? "the screen's removal" : "--remove-record N --yes");
      const std::vector<Stretch> cuts = CutsOf(s, on_screen);
      EXPECT_EQ(cuts, s.expected);
      // Whatever the table says: no cut may leave what a removal must never leave.
      for (const Stretch& stretch : cuts) {
        for (const std::string& kind : stretch.kinds) {
          EXPECT_TRUE(kind == "no DBList" ||
                      ((kind.starts_with(kAsRead) || kind.starts_with(kAsWritten)) &&
                       (kind.ends_with(kIntact) || kind.ends_with(kRemoved) || kind.ends_with(kTorn))))
              << "after " << stretch.after << ": " << kind;
        }
      }
      ASSERT_FALSE(cuts.empty());
      EXPECT_EQ(cuts.back().kinds.size(), 1u) << "the reported removal is not all there is after a cut";
    }
  }
}

}  // namespace
}  // namespace dbdel::faults
