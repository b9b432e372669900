// Shared by the record layer's tests: one run of the PC in a fresh directory,
// running a step that may end the program, and reading REDAZAV.ERR back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program_end.h"
#include "support/file_double.h"
#include "support/files.h"
#include "support/scripted_host.h"

namespace dbdel::testing {

// A fresh directory and a PC on a scripted host that holds one key, enough
// for one fatal report.
struct Pc {
  explicit Pc(const MachineProfile& profile = VgaColourProfile()) : session(host, files, profile) {}
  TempDir dir;
  ScriptedHost host{keys::kEnter};
  testing::FileDouble files;
  MachineSession session;
};

// Runs step; returns the exit status when it ended the program, none when it returned.
template <typename Step>
std::optional<int> EndStatus(Step step) {
  try {
    step();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

// The lines of REDAZAV.ERR without their CR LF; a last line without one is kept as it is.
inline std::vector<std::string> ReportLines() {
  const Bytes bytes = ReadFileBytes("REDAZAV.ERR");
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace dbdel::testing
