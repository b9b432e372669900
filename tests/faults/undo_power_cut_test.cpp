// A power cut at every moment of `--undo --yes`: in place, for records whose
// bytes lie in one sector and across sector boundaries, and with the erased
// list made again, linked or (without hard links) renamed to its name. The file double enumerates every disk a cut
// right after each file call could leave (the removal before it counting as durable), and the tables list, stretch by
// stretch of the undo, what those images hold.
//
// In place, the record's bytes 4-14 are written and synced, then its
// status, then the header: at every cut the record is as the removal left
// it, half restored (its status not 0) or restored, never in use under
// other bytes. Made again, the list is written and synced under a
// temporary name before it is linked to DBList: at every cut there is no
// DBList, or a whole one. The undo's line is durable before the first write
// (so a cut after it shows "undo begun"), and its undone line comes last,
// so a cut that kept that kept the whole undo. And every image a cut can
// leave, put back on disk, is finished by a second `--undo --yes`: the list
// as it was before the removal, byte for byte, and no temporary name left. Where the cut tore the undo's own line so
// that its start is lost, that second undo refuses (the line may have been
// a removal's) and writes nothing, until the damaged line is deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
#include "faults/undo_states.h"
#include "hosts/posix_files/posix_file_system.h"
#include "script/script_mode.h"
#include "support/captured_output.h"

namespace dbdel::faults {
namespace {

// A list of `records` records, all in use, its header's byte 14 not 0.
Bytes ListOf(int records) {
  testing::RecordFileImage image;
  image.first_free = 0;
  image.free_count = 0;
  for (int r = 1; r <= records; ++r) image.records.push_back(testing::DbEntry("R" + std::to_string(r)));
  Bytes bytes = image.Build();
  bytes[14] = 0x5A;
  return bytes;
}

// Whether the image's journal holds the line of the event.
template <typename Event>
bool Holds(const testing::DiskImage& image) {
  const auto journal = image.files.find(std::string(kJournal));
  if (journal == image.files.end()) return false;
  for (const std::optional<JournalEvent>& event : JournalEventsOf(journal->second)) {
    if (event && std::holds_alternative<Event>(*event)) return true;
  }
  return false;
}
bool Undone(const testing::DiskImage& image) { return Holds<UndoneEvent>(image); }

// What an image holds: the list's state, and whether the journal says the
// undo began or is done.
std::string Kind(const testing::DiskImage& image, const Bytes& before, const Bytes& removed, std::size_t chosen) {
  const std::string undone = Undone(image) ? ", undone" : Holds<UndoBegunEvent>(image) ? ", undo begun" : "";
  const auto it = image.files.find("DBList");
  std::size_t other_names = 0;
  for (const auto& [path, bytes] : image.files) other_names += path != "DBList" && path != kJournal;
  const std::string temporary = other_names > 0 ? ", a temporary name" : "";
  if (it == image.files.end()) return "no DBList" + temporary + undone;
  const Bytes& now = it->second;
  if (removed.empty()) return (now == before ? "DBList whole" : "BAD: a part of DBList") + temporary + undone;
  return InPlaceState(now, before, removed, chosen) + undone;
}

// Deletes the journal's damaged lines (each whole); whether there was one.
bool DeleteDamagedLines() {
  const Bytes bytes = testing::ReadFileBytes(std::string(kJournal));
  const std::string text(bytes.begin(), bytes.end());
  std::string kept;
  JournalLineReader reader;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    if (reader.Read(line)) kept.append(line).push_back('\n');
    at = end + 1;
  }
  if (kept == text) return false;
  testing::WriteFileBytes(std::string(kJournal), Bytes(kept.begin(), kept.end()));
  return true;
}

// Puts an image on disk in the current directory, in place of what is
// there: each file of it written over in place, so that DBList keeps its
// inode as a power cut would, and every other file deleted.
void PutBack(const testing::DiskImage& image) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string path = std::filesystem::relative(entry.path(), ".").string();
    if (entry.is_regular_file() && image.files.count(path) == 0) std::filesystem::remove(entry.path());
  }
  for (const auto& [path, bytes] : image.files) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    testing::WriteFileBytes(path, bytes);
  }
}

struct Scenario {
  const char* what;
  int chosen;
  int records;  // 1: the erase of the only entry, and the list made again
  std::vector<Stretch> expected;
  bool no_links = false;  // a file system without hard links: every link fails with EPERM
};

// Fails every link where the scenario's file system has no hard links.
void WithoutLinks(testing::FileDouble& files, const Scenario& s) {
  if (s.no_links) files.FailEvery(FileOp::Link, EPERM);
}

// The undo's cuts, as stretches; and every image finished by a second undo.
std::vector<Stretch> CutsOf(const Scenario& s) {
  testing::TempDir dir;
  const Bytes before = ListOf(s.records);
  testing::WriteFileBytes("DBList", before);
  PosixFileSystem posix;
  EXPECT_EQ(Script({"--remove-record", std::to_string(s.chosen), "--yes"}, posix), 0);
  const Bytes removed = s.records == 1 ? Bytes{} : testing::ReadFileBytes("DBList");
  testing::FileDouble files;
  WithoutLinks(files, s);
  files.MarkDurable();
  EXPECT_EQ(Script({"--undo", "--yes"}, files), 0);

  std::vector<Stretch> stretches;
  std::set<testing::DiskImage> all;
  for (std::size_t k = 0; k <= files.log().size(); ++k) {
    std::set<std::string> kinds;
    for (const testing::DiskImage& image : files.ImagesAfter(k)) {
      kinds.insert(Kind(image, before, removed, static_cast<std::size_t>(s.chosen)));
      all.insert(image);
    }
    if (stretches.empty() || stretches.back().kinds != kinds) {
      const FileCallRecord* call = k == 0 ? nullptr : &files.log()[k - 1];
      stretches.push_back(
          {call == nullptr ? "" : faults::Describe(Operation{call->op, CallFile(call->path), call->position}), kinds});
    }
  }
  for (const testing::DiskImage& image : all) {
    PutBack(image);
    const std::string kind = Kind(image, before, removed, static_cast<std::size_t>(s.chosen));
    std::string message;
    testing::FileDouble second;
    WithoutLinks(second, s);
    int status = Script({"--undo", "--yes"}, second, &message);
    if (status == 3 && DeleteDamagedLines()) {
      // The undo's line torn so that its start is lost: it may have been a
      // removal, so the undo refuses, writing nothing, until the line is
      // deleted, as a user deletes whole lines of the journal.
      EXPECT_EQ(message, "dbdel: cannot undo: the journal's record of it is damaged\n") << kind;
      const auto left = image.files.find("DBList");
      EXPECT_EQ(testing::FileThere("DBList"), left != image.files.end()) << kind;
      if (left != image.files.end()) {
        EXPECT_EQ(testing::ReadFileBytes("DBList"), left->second) << kind;
      }
      status = Script({"--undo", "--yes"}, second, &message);
    }
    EXPECT_EQ(status, Undone(image) ? 1 : 0) << kind << ": " << message;
    EXPECT_EQ(testing::ReadFileBytes("DBList"), before) << "a second undo did not finish: " << kind;
    std::size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names += entry.path().filename() != "state";
    EXPECT_EQ(names, 1u) << "a temporary name left after a second undo: " << kind;
  }
  return stretches;
}

constexpr const char* kRemovedLeft = "record as removed, header as removed";
constexpr const char* kHalf = "record half restored, header as removed";
constexpr const char* kRecordBack = "record restored, header as removed";
constexpr const char* kAllBack = "record restored, header restored";

// In place: bytes 4-14 at `at` + 4, then the status at `at`, then the
// header, each synced; then the journal's line. A write torn at a sector
// boundary leaves a record not in use whose every byte is the old one or
// the removal's: half restored too.
std::vector<Stretch> InPlace(std::uint64_t at) {
  const auto begun = [](const char* state) { return std::string(state) + ", undo begun"; };
  const std::string undone = std::string(kAllBack) + ", undone";
  return {{"", {kRemovedLeft}},
          {"append state/journal", {kRemovedLeft, begun(kRemovedLeft)}},
          {"sync state/journal", {begun(kRemovedLeft)}},
          {"write DBList @" + std::to_string(at + 4), {begun(kRemovedLeft), begun(kHalf)}},
          {"sync DBList", {begun(kHalf)}},
          {"write DBList @" + std::to_string(at), {begun(kHalf), begun(kRecordBack)}},
          {"sync DBList", {begun(kRecordBack)}},
          {"write DBList @0", {begun(kRecordBack), begun(kAllBack)}},
          {"sync DBList", {begun(kAllBack)}},
          {"append state/journal", {begun(kAllBack), undone}},
          {"sync state/journal", {undone}}};
}

TEST(UndoPowerCut, WhatEachCutOfAnUndoLeaves) {
  const std::string undone_whole = "DBList whole, undone";
  const Scenario scenarios[] = {
      {"a record inside one sector", 2, 4, InPlace(2 * kRecordSize)},
      // Record 34's status crosses a sector boundary, record 102's bytes 4-14 do.
      {"a record whose status crosses a sector boundary", 34, 36, InPlace(34 * kRecordSize)},
      {"a record whose name crosses a sector boundary", 102, 104, InPlace(102 * kRecordSize)},
      {"the list made again",
       1,
       1,
       {{"", {"no DBList"}},
        {"append state/journal", {"no DBList", "no DBList, undo begun"}},
        {"sync state/journal", {"no DBList, undo begun"}},
        {"open DBList.undo-RANDOM", {"no DBList, undo begun", "no DBList, a temporary name, undo begun"}},
        {"link DBList",
         {"no DBList, undo begun", "no DBList, a temporary name, undo begun",
          "DBList whole, a temporary name, undo begun"}},
        {"delete DBList.undo-RANDOM",
         {"no DBList, undo begun", "no DBList, a temporary name, undo begun", "DBList whole, undo begun",
          "DBList whole, a temporary name, undo begun"}},
        {"sync-directory .", {"DBList whole, undo begun"}},
        {"append state/journal", {"DBList whole, undo begun", undone_whole}},
        {"sync state/journal", {undone_whole}}}},
      // Renamed, the file is under one name or the other, or, as a cut may
      // keep part of the rename, both, which the next undo finishes.
      {"the list made again without hard links",
       1,
       1,
       {{"", {"no DBList"}},
        {"append state/journal", {"no DBList", "no DBList, undo begun"}},
        {"sync state/journal", {"no DBList, undo begun"}},
        {"open DBList.undo-RANDOM", {"no DBList, undo begun", "no DBList, a temporary name, undo begun"}},
        {"rename DBList",
         {"no DBList, undo begun", "no DBList, a temporary name, undo begun", "DBList whole, undo begun",
          "DBList whole, a temporary name, undo begun"}},
        {"sync-directory .", {"DBList whole, undo begun"}},
        {"append state/journal", {"DBList whole, undo begun", undone_whole}},
        {"sync state/journal", {undone_whole}}},
       true},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(CutsOf(s), s.expected);
  }
}

}  // namespace
}  // namespace dbdel::faults
