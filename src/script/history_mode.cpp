// The history of removals; see history_mode.h.
#include "script/history_mode.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "clock/system_clock.h"
#include "journal/journal_file.h"
#include "journal/journal_history.h"
#include "journal/journal_trust.h"
#include "script/script_output.h"
#include "script/script_question.h"
#include "script/script_status.h"
#include "text/printable_text.h"

namespace dbdel {

int RunHistory(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal) {
  if (journal.path.empty()) {
    ScriptMessage("cannot read the journal: " + journal.reason);
    return kScriptFileFailure;
  }
  std::string dir;
  if (!line.all) {
    if (const int error = files.RealPath(".", dir); error != 0) {
      ScriptMessage("cannot learn the real path of " + DirectoryText(line.directory) + ": " + std::strerror(error));
      return kScriptFileFailure;
    }
  }
  ScriptOutput out(STDOUT_FILENO);
  LocalTimes local_times;
  const auto local_time = [&local_times](std::int64_t unix_seconds) {
    const LocalTime local = local_times.At(unix_seconds);
    return CivilTime{local.year, local.month, local.day, local.hour, local.minute, local.second};
  };
  HistoryText text({line.json, line.all, charset, local_time});
  std::string shown;  // one entry's text, its room kept
  HistoryReader reader(dir, line.all, [&](const HistoryEntry& entry) {
    shown.clear();
    text.Append(shown, entry);
    out.Append(shown);
  });
  // Output that fails (a closed pipe) ends the reading: nothing more would be shown.
  const JournalReading reading = ReadJournalFromEnd(files, journal.path, [&](std::string_view block) {
    reader.Feed(block);
    return !out.failed();
  });
  if (!reading.failure.empty()) {
    out.Flush();
    ScriptMessage(reading.failure);
    return kScriptFileFailure;
  }
  if (out.failed()) return OutputFailed(out);
  const DamagedLines damaged = reader.Finish();
  shown.clear();
  text.End(shown);
  out.Append(shown);
  const bool flushed = out.Flush();
  // Another user's lines are shown, but not as if they were surely the user's own.
  if (const std::string problem = JournalTrustProblem(files, journal.path, ::geteuid()); !problem.empty()) {
    ScriptMessage("the journal may hold lines of another user: " + problem);
  }
  for (const std::string& warning : DamagedLineWarnings(damaged, false)) ScriptMessage(warning);
  return flushed ? kScriptDone : OutputFailed(out);
}

}  // namespace dbdel
