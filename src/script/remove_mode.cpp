// The removal; see remove_mode.h.
//
// It runs on the PC with a host that has no screen (its clock and sleep
// serve the wait for a list in use), and on the list core, so that a
// removal writes the same bytes and erases DBList exactly when the screen
// would.
#include "script/remove_mode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dblist/list_core.h"
#include "journal/removal_journal.h"
#include "records/failure_text.h"
#include "report/fatal_report.h"
#include "script/end_signals_held.h"
#include "script/list_for_change.h"
#include "script/list_text.h"
#include "script/script_output.h"
#include "script/script_question.h"
#include "script/script_status.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// The most record numbers a message names; the rest are counted.
constexpr std::size_t kMostRecordsNamed = 10;

// The question, naming the entry and the list.
bool Confirmed(const std::string& name, std::int32_t record, const std::string& directory) {
  return AnsweredYes("Remove " + NamedRecord(name, record) + " from " + ListFileText(directory) + "? [y/N] ");
}

// The entries in use that a removal's command line names: the first few,
// in record order, and how many there are in all.
struct Matches {
  std::vector<EntryInUse> first;  // at most kMostRecordsNamed
  std::int64_t count = 0;
};

// "3, 7": the record numbers of the entries that share a name, and how
// many more there are past those named.
std::string RecordList(const Matches& matches) {
  std::string out;
  for (const EntryInUse& e : matches.first) {
    if (!out.empty()) out += ", ";
    out += std::to_string(e.record);
  }
  const std::int64_t more = matches.count - static_cast<std::int64_t>(matches.first.size());
  if (more > 0) out += " and " + std::to_string(more) + " more";
  return out;
}

// Resolve: DBList checked and opened for the removal, trying again while
// another program holds it, until the wait is over. An exit status when
// the run ends here.
std::optional<int> OpenForRemoval(const CommandLine& line, RunWrites writes, ScriptHost& host, FileSystem& files,
                                  DbList& list) {
  const std::string where = DirectoryText(line.directory);
  const ListCheck check = CheckListFile(files, RunWrites::Yes);
  if (check.presence == ListPresence::NameNotRead) return ReportListFailure(ListNameNotRead(check.error), writes);
  if (check.presence == ListPresence::Missing) {
    ScriptMessage("no DBList in " + where);
    return kScriptNothingDone;
  }
  if (check.presence == ListPresence::ReadOnly) {
    ScriptMessage("DBList is read-only");
    return kScriptFileFailure;
  }
  if (check.presence == ListPresence::Unusable) return CannotOpenList(check.error);

  ListResult result;
  LockWait wait(host, line.wait_seconds);
  for (;;) {
    result = OpenDbList(list);
    if (result.outcome != ListOutcome::Locked) break;
    if (!wait.PauseBeforeRetry()) return ListInUse();
  }
  if (result.outcome == ListOutcome::NotOpened) {
    // The system's reason where there was one; else DOS's own refusal, or a
    // list gone since the check.
    const int error = result.failure.system_error;
    if (error != 0 && error != ENOENT) return CannotOpenList(error);
    const ListCheck again = CheckListFile(files, RunWrites::Yes);
    if (again.presence == ListPresence::NameNotRead) return ReportListFailure(ListNameNotRead(again.error), writes);
    if (again.presence == ListPresence::Missing) {
      ScriptMessage("no DBList in " + where);
      return kScriptNothingDone;
    }
    return CannotOpenList(again.error != 0 ? again.error : EACCES);
  }
  if (result.outcome == ListOutcome::Failed) return ReportListFailure(result.failure, writes);
  return std::nullopt;
}

// Why no name can match: "; code page 852 has no 'Ж'", where the name holds
// a character the page has no glyph for (names are written as UTF-8 glyphs
// only in a UTF-8 locale); else nothing.
std::string NotInPage(const std::string& wanted, const NameCharset& charset) {
  const bool plain = std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (plain || !charset.Utf8()) return {};
  const std::string_view outside = FirstCharacterNotInPage(wanted, charset.glyphs());
  if (outside.empty()) return {};
  return "; code page " + std::to_string(charset.glyphs().code_page) + " has no '" +
         PrintableText(std::string(outside)) + "'";
}

// Match: the entry the command line names, by record, by name, or both;
// exactly one must match. Only the first few matches are kept, so memory
// stays flat whatever the file holds.
std::optional<int> FindEntry(const CommandLine& line, const NameCharset& charset, RunWrites writes, DbList& list,
                             EntryInUse& chosen) {
  const std::string wanted = line.remove_name ? *line.remove_name : std::string();
  const NameMatch named(wanted, charset);
  Matches matches;
  const auto take = [&matches](const EntryInUseView& in_use) {
    if (matches.first.size() < kMostRecordsNamed) matches.first.push_back(in_use.Copy());
    ++matches.count;
  };
  const ListResult result = ReadEntryBlocks(list, [&](const EntryBlock& block) {
    if (line.remove_record) {
      if (const std::optional<EntryInUseView> in_use = block.InUseAt(*line.remove_record)) take(*in_use);
      return;
    }
    for (std::size_t k = 0; k < block.Runs(); ++k) named.ForEachMatch(block.Run(k), take);
  });
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Failed) return ReportListFailure(result.failure, writes);
  if (list.EntriesInUse == 0) {
    ScriptMessage("DBList has no entries in use");
    return kScriptNothingDone;
  }
  if (matches.count == 0) {
    if (line.remove_record) {
      ScriptMessage("record " + std::to_string(*line.remove_record) + " is not an entry in use");
    } else {
      ScriptMessage("no entry in use named " + PrintableText(wanted) + NotInPage(wanted, charset));
    }
    return kScriptNothingDone;
  }
  chosen = matches.first.front();
  const std::string name = NameText(chosen.entry.DatabaseName(), charset);
  if (line.remove_record && line.remove_name && name != wanted) {
    ScriptMessage("record " + std::to_string(chosen.record) + " is named " + name + ", not " + PrintableText(wanted));
    return kScriptNothingDone;
  }
  if (matches.count > 1) {
    ScriptMessage(PrintableText(wanted) + " is the name of records " + RecordList(matches) +
                  "; choose one with --remove-record");
    return kScriptNothingDone;
  }
  return std::nullopt;
}

// The chosen entry as the messages name it: "ALPHA (record 2)".
std::string ChosenText(const EntryInUse& chosen, const NameCharset& charset) {
  return NamedRecord(NameText(chosen.entry.DatabaseName(), charset), chosen.record);
}

// Confirm: --dry-run says what would be done and ends the run; without
// --yes the user is asked.
std::optional<int> Confirm(const CommandLine& line, const NameCharset& charset, const DbList& list,
                           const EntryInUse& chosen) {
  if (line.dry_run) {
    // Nothing is written: the list is left for the end of the run to close.
    std::string said = "would remove " + ChosenText(chosen, charset) + "\n";
    if (list.EntriesInUse == 1) said += "would erase DBList\n";
    return WriteOut(said);
  }
  const bool asks = !line.yes;
  if (asks && !Confirmed(NameText(chosen.entry.DatabaseName(), charset), chosen.record, line.directory)) {
    return kScriptNothingDone;
  }
  return std::nullopt;
}

// Write: the journal's line, the removal and the close, each made durable
// before the next step and before the run says it is done. Without the
// journal's line nothing is removed (unless --no-journal asks for none).
int WriteRemoval(const CommandLine& line, const NameCharset& charset, const JournalPlace& journal, DbList& list,
                 const EntryInUse& chosen, ScriptHost& host, FileSystem& files) {
  RemovalJournal recorder(files, journal, JournalNeed::Required);
  recorder.SetLockWait(JournalLockWait(host, line.wait_seconds));
  NoRemovalRecorder unrecorded;
  RemovalRecorder& record = line.no_journal ? unrecorded : static_cast<RemovalRecorder&>(recorder);
  ListResult result;
  {
    // The ending signals wait while the removal is recorded and the chosen
    // record is written, from the journal's line until the record is
    // durable, so that none comes between the two; they act as soon as it
    // is. One that came while the line was written stops the removal
    // before its first write (the host's EndSignal sees it waiting).
    EndSignalsHeld held;
    result = RemoveEntry(list, chosen, record);
  }
  if (result.outcome == ListOutcome::NotRecorded) {
    ScriptMessage("cannot record the removal for --undo: " + recorder.failure() + "; nothing was removed");
    return recorder.failure() == kJournalInUse ? kScriptBusy : kScriptFileFailure;
  }
  if (result.outcome == ListOutcome::Succeeded) result = CloseDbList(list, true, record);
  if (!recorder.outcome_failure().empty()) {
    ScriptMessage("the removal's outcome could not be recorded in the journal: " + recorder.outcome_failure());
  }
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Changed) {
    ScriptMessage("DBList was changed by another program; nothing was removed");
    return kScriptBusy;
  }
  if (result.outcome == ListOutcome::Replaced) {
    ScriptMessage(kReplacedDuringRemoval);
    return kScriptBusy;
  }
  if (result.outcome == ListOutcome::Failed && list.Removed) {
    // The removal is on the disk whatever failed after it.
    WriteErrorReport(result.failure, kDetailText);
    ScriptMessage("removed " + ChosenText(chosen, charset) + ", but " + FailureText(result.failure));
    return kScriptFileFailure;
  }
  if (result.outcome == ListOutcome::Failed) return ReportListFailure(result.failure, RunWrites::Yes);
  if (line.verbose) {
    std::string said = "removed " + ChosenText(chosen, charset) + "\n";
    if (list.Erased) said += "erased DBList\n";
    return WriteDone(said, "removed " + ChosenText(chosen, charset));
  }
  return kScriptDone;
}

}  // namespace

int RunRemoval(const CommandLine& line, const NameCharset& charset, RunWrites writes, const JournalPlace& journal,
               ScriptHost& host, FileSystem& files) {
  if (const std::optional<int> status = RefuseWithoutAnswer(line, "removing")) return *status;
  DbList list;
  if (const std::optional<int> status = OpenForRemoval(line, writes, host, files, list)) return *status;
  EntryInUse chosen;
  if (const std::optional<int> status = FindEntry(line, charset, writes, list, chosen)) return *status;
  if (const std::optional<int> status = Confirm(line, charset, list, chosen)) return *status;
  return WriteRemoval(line, charset, journal, list, chosen, host, files);
}

}  // namespace dbdel
