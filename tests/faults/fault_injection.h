// Shared by the fault tests: the calls of a run named by what they do, the
// faults the file double can inject into one of them, and the checks every
// faulty run must pass (DBList keeps every entry in use but the chosen one,
// its header keeps its values, and the fatal report says what it did).
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_event.h"
#include "journal/journal_place.h"
#include "support/file_double.h"
#include "support/files.h"
#include "support/screen_reading.h"

namespace dbdel::faults {

using testing::Bytes;
using testing::FileCallRecord;
using testing::FileOp;

// One fault: the errno the call fails with, or kShortTransfer; or, with
// change set, no failure but another program changing the files just before
// the call.
struct Fault {
  const char* name;
  int value;
  void (*change)(const FileCallRecord& call) = nullptr;
};
inline constexpr Fault kEio{"EIO", EIO};
inline constexpr Fault kEnospc{"ENOSPC", ENOSPC};
inline constexpr Fault kEacces{"EACCES", EACCES};
inline constexpr Fault kShort{"short transfer", testing::kShortTransfer};

// The DOS code an errno becomes: EIO is DOS's general failure.
inline constexpr int kDosGeneralFailure = 31;

// One file call of a run, named by what it does rather than by its place in
// the run, so that calls added elsewhere do not change which one it is: its
// operation, its file (as the disk names it), the byte position of a read or
// write, and which of the calls alike it is (0: the first).
struct Operation {
  FileOp op;
  std::string_view file;
  std::uint64_t position = 0;
  int nth = 0;
};

// The journal of removals of the runs, in the scratch directory (so that a
// run makes its directory too), and its place as the runs are given it.
inline constexpr std::string_view kJournal = "state/journal";
inline JournalPlace TestJournal() { return {std::string(kJournal), ""}; }

// The journal's positions depend on its lines, which hold the time and the
// scratch directory's path: its calls are told apart by their order alone.
inline bool Positioned(std::string_view file) { return file != kJournal; }

// A call's file as the tables name it, the same in every run: the scratch
// directory's absolute path as "SCRATCH", and the random part of an undo's
// temporary name as "RANDOM".
inline std::string CallFile(const std::string& path) {
  std::string file = path;
  if (file.starts_with('/')) {
    const std::string scratch = std::filesystem::current_path().string();
    if (file == scratch || file.starts_with(scratch + "/")) file.replace(0, scratch.size(), "SCRATCH");
  }
  constexpr std::string_view kMark = ".undo-";
  constexpr std::size_t kRandomDigits = 16;
  if (const std::size_t at = file.find(kMark);
      at != std::string::npos && file.size() == at + kMark.size() + kRandomDigits) {
    file.replace(at + kMark.size(), kRandomDigits, "RANDOM");
  }
  return file;
}

// Whether a call is one of the calls alike that an operation names.
inline bool Alike(const FileCallRecord& call, const Operation& op) {
  return call.op == op.op && CallFile(call.path) == op.file && (!Positioned(op.file) || call.position == op.position);
}

// A call as the tables write it: "read DBList @15".
inline std::string Describe(const Operation& op) {
  std::string text = std::string(testing::OpName(op.op)) + " " + std::string(op.file);
  if ((op.op == FileOp::Read || op.op == FileOp::Write) && Positioned(op.file)) {
    text += " @" + std::to_string(op.position);
  }
  return text;
}
inline std::string Describe(const FileCallRecord& call) {
  return Describe(Operation{call.op, call.path, call.position});
}

// Fails the operation's call with the fault (or makes the fault's change
// just before it); `fired` tells afterwards whether the run made that call.
// Every other call is put to `others`, where given.
inline void FailOperation(testing::FileDouble& files, const Operation& op, Fault fault, bool& fired,
                          testing::FaultRule others = {}) {
  fired = false;
  files.FailWhen([op, fault, &fired, others, seen = 0](const FileCallRecord& call) mutable {
    if (!Alike(call, op) || seen++ != op.nth) return others ? others(call) : 0;
    fired = true;
    if (fault.change) fault.change(call);
    return fault.value;
  });
}

// The events of a journal's bytes, a line each (nothing for a damaged line).
inline std::vector<std::optional<JournalEvent>> JournalEventsOf(const Bytes& bytes) {
  std::vector<std::optional<JournalEvent>> events;
  JournalLineReader reader;
  const std::string text(bytes.begin(), bytes.end());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    events.push_back(reader.Read(std::string_view(text).substr(at, end - at)));
    at = end + 1;
  }
  return events;
}
inline std::vector<std::optional<JournalEvent>> JournalEvents() {
  return testing::FileThere(std::string(kJournal)) ? JournalEventsOf(testing::ReadFileBytes(std::string(kJournal)))
                                                   : std::vector<std::optional<JournalEvent>>{};
}

// A stretch of a run cut by power cuts: the call after which it begins (""
// before any call), and the kinds of image a cut anywhere in it leaves.
struct Stretch {
  std::string after;
  std::set<std::string> kinds;
  bool operator==(const Stretch&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Stretch& s) {
  out << "\n  {\"" << s.after << "\", {";
  for (const std::string& kind : s.kinds) out << "\"" << kind << "\", ";
  return out << "}}";
}

inline std::int32_t Le32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline constexpr std::size_t kRecordSize = 15;
inline constexpr std::size_t kHeaderFields = 14;

// DBList after a run in which record `chosen` may have been removed: every
// other entry in use is still there byte for byte, the header's values are
// as before (its tail as before or zero), and the size is unchanged. A
// missing file is right only when the chosen entry was the only one.
inline void ExpectEntriesKept(const Bytes& before, std::size_t chosen) {
  if (!testing::FileThere("DBList")) {
    int in_use = 0;
    for (std::size_t r = 1; (r + 1) * kRecordSize <= before.size(); ++r) in_use += Le32(before, r * kRecordSize) == 0;
    EXPECT_EQ(in_use, 1) << "DBList was erased with other entries in it";
    return;
  }
  const Bytes after = testing::ReadFileBytes("DBList");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < kHeaderFields; ++i) EXPECT_EQ(after[i], before[i]) << "header byte " << i;
  for (std::size_t i = kHeaderFields; i < kRecordSize; ++i) {
    EXPECT_TRUE(after[i] == before[i] || after[i] == 0) << "header byte " << i;
  }
  for (std::size_t i = kRecordSize; i < before.size(); ++i) {
    if (i / kRecordSize == chosen) continue;
    EXPECT_EQ(after[i], before[i]) << "byte " << i << " of record " << i / kRecordSize;
  }
}

// REDAZAV.ERR holds the report of error `code` for record `record` of DBList.
inline void ExpectReportFile(int code, int record) {
  const Bytes report = testing::ReadFileBytes("REDAZAV.ERR");
  const std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("\r\nError " + std::to_string(code) + ": "), std::string::npos) << text;
  EXPECT_NE(text.find("File: DBList\r\nRecord: " + std::to_string(record) + "\r\n"), std::string::npos) << text;
}

// The fatal report of error `code` for record `record` of DBList: on the
// screen (the box's line and footer) and in REDAZAV.ERR.
inline void ExpectFatalReport(const DisplayedPage& box, int code, int record) {
  const std::string number = std::to_string(code) + ": Run REZorev";
  EXPECT_EQ(testing::TextAt(box, 20, 8, static_cast<int>(number.size())), number);
  EXPECT_EQ(testing::TextAt(box, 22, 21, 36), "See REDAZAV.ERR for more information");
  ExpectReportFile(code, record);
}

}  // namespace dbdel::faults
