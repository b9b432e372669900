// Shared by the fault tests: a hook that fails one chosen file call of a
// run, the faults it can inject, and the checks every faulty run must pass
// (DBList keeps every entry in use but the chosen one, its header keeps its
// values, and the fatal report says what it did).
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_files.h"
#include "support/files.h"
#include "support/screen_reading.h"

namespace dbdel::faults {

using testing::Bytes;

// One fault: the errno the call fails with, or kShortTransfer; or, with
// change set, no failure but another program changing the files just before
// the call.
struct Fault {
  const char* name;
  int value;
  void (*change)(const FileCallInfo& call) = nullptr;
};
inline constexpr Fault kEio{"EIO", EIO};
inline constexpr Fault kEnospc{"ENOSPC", ENOSPC};
inline constexpr Fault kEacces{"EACCES", EACCES};
inline constexpr Fault kShort{"short transfer", kShortTransfer};

// The DOS code an errno becomes: EIO is DOS's general failure.
inline constexpr int kDosGeneralFailure = 31;

inline const char* CallName(FileCall call) {
  switch (call) {
    case FileCall::Open: return "open";
    case FileCall::Create: return "create";
    case FileCall::Read: return "read";
    case FileCall::Write: return "write";
    case FileCall::Close: return "close";
    case FileCall::Delete: return "delete";
    case FileCall::Stat: return "stat";
    case FileCall::ReadBlock: return "block read";
    case FileCall::Lock: return "lock";
    case FileCall::Identify: return "identify";
  }
  return "?";
}

// One file call of a run, named by what it does rather than by its place in
// the run, so that calls added elsewhere do not change which one it is: its
// kind, its file, the byte position of a read or write, and which of the
// calls alike it is (0: the first).
struct Operation {
  FileCall call;
  std::string_view file;
  std::uint64_t position = 0;
  int nth = 0;
};

// Whether a call is one of the calls alike that an operation names.
inline bool Alike(const FileCallInfo& info, const Operation& op) {
  return info.call == op.call && info.name == op.file && info.position == op.position;
}

// A call as the tables write it: "read DBList @15".
inline std::string Describe(FileCall call, std::string_view file, std::uint64_t position) {
  std::string text = std::string(CallName(call)) + " " + std::string(file);
  if (call == FileCall::Read || call == FileCall::Write || call == FileCall::ReadBlock) {
    text += " @" + std::to_string(position);
  }
  return text;
}

// Records every file call of the next session, described.
inline void RecordCalls(std::vector<std::string>& calls) {
  calls.clear();
  SetFileFaultHook([&calls](const FileCallInfo& info) {
    calls.push_back(Describe(info.call, info.name, info.position));
    return 0;
  });
}

// Fails the operation's call in the next session with the fault (or makes
// the fault's change just before it); `fired`
// tells afterwards whether the run made that call.
inline void FailOperation(const Operation& op, Fault fault, bool& fired) {
  fired = false;
  SetFileFaultHook([op, fault, &fired, seen = 0](const FileCallInfo& info) mutable {
    if (!Alike(info, op) || seen++ != op.nth) return 0;
    fired = true;
    if (fault.change) fault.change(info);
    return fault.value;
  });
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

// The fatal report of error `code` for record `record` of DBList: on the
// screen (the box's line and footer) and in REDAZAV.ERR.
inline void ExpectFatalReport(const DisplayedPage& box, int code, int record) {
  const std::string number = std::to_string(code) + ": Run REZorev";
  EXPECT_EQ(testing::TextAt(box, 20, 8, static_cast<int>(number.size())), number);
  EXPECT_EQ(testing::TextAt(box, 22, 21, 36), "See REDAZAV.ERR for more information");
  const Bytes report = testing::ReadFileBytes("REDAZAV.ERR");
  const std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("\r\nError " + std::to_string(code) + ": "), std::string::npos) << text;
  EXPECT_NE(text.find("File: DBList\r\nRecord: " + std::to_string(record) + "\r\n"), std::string::npos) << text;
}

}  // namespace dbdel::faults
