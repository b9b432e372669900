// The history of removals; see history_mode.h.
#include "script/history_mode.h"

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

#include "journal/journal_file.h"
#include "journal/journal_history.h"
#include "script/script_mode.h"
#include "script/script_output.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// The local calendar time of a moment, in the system's time zone.
CivilTime LocalCivilTime(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  // localtime_r gives null when the year does not fit its tm, so such a moment is shown in UTC.
  if (::localtime_r(&t, &local) == nullptr) return UtcCivilTime(unix_seconds);
  // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024, month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

int RunHistory(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal) {
  if (journal.path.empty()) {
    ScriptMessage("cannot read the journal: " + journal.reason);
    return kScriptFileFailure;
  }
  std::string dir;
  // With --all, dir stays empty and no path is resolved, so an unreachable current directory
  // cannot fail that run.
  if (!line.all) {
    if (const int error = files.RealPath(".", dir); error != 0) {
      const std::string where = line.directory.empty() ? std::string(".") : PrintableText(line.directory);
      ScriptMessage("cannot learn the real path of " + where + ": " + std::strerror(error));
      return kScriptFileFailure;
    }
  }
  HistoryReader reader(dir, line.all);
  const JournalReading reading =
      ReadJournal(files, journal.path, [&reader](std::string_view block) { reader.Feed(block); });
  // Blocks may have reached the reader before the failure; returning here keeps a partial history
  // from being listed.
  if (!reading.failure.empty()) {
    ScriptMessage(reading.failure);
    return kScriptFileFailure;
  }
  const History history = reader.Finish();
  // Damaged lines only warn: the listing still follows and the exit status is unaffected.
  for (const std::int64_t damaged : history.damaged_lines) ScriptMessage(DamagedLineWarning(damaged));
  ScriptOutput out(STDOUT_FILENO);
  out.Append(HistoryOutput(history, {line.json, line.all, charset, LocalCivilTime}));
  // A reader that closed the pipe ends the run with SIGPIPE's status and no message; other write
  // errors are reported.
  return out.Flush() ? kScriptDone : OutputFailed(out);
}

}  // namespace dbdel
