// Shared by the undo's fault and power-cut tests: a run of the script mode
// with the tests' journal, and what an undo in place left of DBList, in the
// words of their tables.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
#include "script/script_mode.h"
#include "support/captured_output.h"

namespace dbdel::faults {

// Runs the script mode with the arguments on files, the journal at
// TestJournal(); message, where given, gets what it wrote on stderr.
inline int Script(const std::vector<std::string>& arguments, FileSystem& files, std::string* message = nullptr) {
  testing::CapturedOutput out(STDOUT_FILENO);
  testing::CapturedOutput err(STDERR_FILENO);
  const int status =
      RunScriptMode(ReadCommandLine(arguments), NameCharset(NameEncoding::AsciiOnly), files, TestJournal());
  if (message != nullptr) *message = err.Text();
  return status;
}

// Record `record` of a list's bytes.
inline Bytes RecordOf(const Bytes& bytes, std::size_t record) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(record * kRecordSize),
               bytes.begin() + static_cast<std::ptrdiff_t>((record + 1) * kRecordSize));
}

// DBList's bytes `now` during or after the undo of the removal of record
// `chosen` (before: the list before the removal; removed: as the removal
// left it): the record restored, as removed, or half restored (not in use,
// every byte the old one or the removal's); the header restored or as
// removed. What an undo must never leave begins "BAD".
inline std::string InPlaceState(const Bytes& now, const Bytes& before, const Bytes& removed, std::size_t chosen) {
  if (now.size() != before.size()) return "BAD: DBList of another size";
  for (std::size_t i = kRecordSize; i < now.size(); ++i) {
    if (i / kRecordSize != chosen && now[i] != before[i]) return "BAD: other records changed";
  }
  const Bytes record = RecordOf(now, chosen);
  const Bytes old = RecordOf(before, chosen);
  const Bytes left = RecordOf(removed, chosen);
  std::string state;
  if (record == old) {
    state = "record restored";
  } else if (record == left) {
    state = "record as removed";
  } else {
    bool half = Le32(record, 0) != 0;
    for (std::size_t i = 0; i < kRecordSize; ++i) half = half && (record[i] == old[i] || record[i] == left[i]);
    state = half ? "record half restored" : "BAD: record in use under other bytes";
  }
  const Bytes header = RecordOf(now, 0);
  return state + (header == RecordOf(before, 0)    ? ", header restored"
                  : header == RecordOf(removed, 0) ? ", header as removed"
                                                   : ", BAD: header changed");
}

}  // namespace dbdel::faults
