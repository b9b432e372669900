// The undo run; see undo_mode.h.
#include "script/undo_mode.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "dblist/list_core.h"
#include "journal/journal_event.h"
#include "journal/journal_file.h"
#include "journal/removal_journal.h"
#include "journal/undo_choice.h"
#include "journal/undo_plan.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "script/end_signals_held.h"
#include "script/list_restore.h"
#include "script/script_mode.h"
#include "script/script_output.h"
#include "script/script_question.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

#ifdef DBDEL_TEST_HOOKS
// Test builds only: with DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES set, the
// process stops itself between two writes of an undo in place, once the
// first is durable, so that an end-to-end test can kill it there.
void StopBetweenWritesForTest() {
  if (std::getenv("DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES") != nullptr) raise(SIGSTOP);
}
#else
void StopBetweenWritesForTest() {}
#endif

// Says the message after "dbdel: " and gives the status.
int Say(const std::string& message, int status) {
  ScriptMessage(message);
  return status;
}

// DIR as the messages name it.
std::string Where(const CommandLine& line) {
  return line.directory.empty() ? std::string(".") : PrintableText(line.directory);
}

// DBList as the undo finds it: there in some letter case or not, and, where
// it may be written, open and locked until the run ends.
class FoundList {
 public:
  explicit FoundList(FileSystem& files) : files_(files) {}
  ~FoundList() {
    if (fd >= 0) files_.Close(fd);
  }
  FoundList(const FoundList&) = delete;
  FoundList& operator=(const FoundList&) = delete;

  bool exists = false;     // a name of DBList's in any letter case
  bool read_only = false;  // DOS's read-only rule: left unopened
  int fd = -1;

 private:
  FileSystem& files_;
};

int CannotOpen(int error) { return Say(std::string("cannot open DBList: ") + std::strerror(error), kUndoFileFailure); }

// Finds DBList and, where it may be written, opens it and takes its lock,
// trying again while another program holds it until the wait is over. An
// exit status when the run ends here.
std::optional<int> FindList(const CommandLine& line, ScriptHost& host, FileSystem& files, FoundList& list) {
  std::string path;
  // A directory that cannot be read may hold DBList in another spelling.
  if (const int error = ResolveDosName(kListFileName, path); error != 0) return CannotOpen(error);
  FileStatus status;
  if (const int error = files.StatusByName(path, LinkRule::Describe, status); error != 0) {
    if (error == ENOENT) return std::nullopt;  // no name of it in any letter case
    return CannotOpen(error);
  }
  list.exists = true;
  if (const int error = files.StatusByName(path, LinkRule::Follow, status); error != 0) return CannotOpen(error);
  if (status.kind == FileKind::Directory) return CannotOpen(EISDIR);
  if (status.kind != FileKind::Regular) return CannotOpen(EINVAL);
  if (DosReadOnly(status)) {
    list.read_only = true;
    return std::nullopt;
  }
  if (const int error = files.Open(path, OpenMode::ReadWrite, 0, list.fd); error != 0) return CannotOpen(error);
  const long deadline = host.MonotonicMs() + static_cast<long>(line.wait_seconds) * 1000;
  for (;;) {
    const int error = files.Lock(list.fd);
    // A file system without locks does not stop the undo, as it does not
    // stop a removal: the checks of what is on disk stand guard alone.
    if (error != EAGAIN && error != EACCES) return std::nullopt;
    if (host.MonotonicMs() >= deadline) return Say("DBList is in use by another program", kUndoChanged);
    host.Sleep(kLockRetryMs);
  }
}

// The removal to take back, from the journal read from its end.
std::optional<int> Choose(const CommandLine& line, FileSystem& files, const JournalPlace& journal, UndoChoice& choice) {
  if (journal.path.empty()) return Say("cannot read the journal: " + journal.reason, kUndoFileFailure);
  std::string dir;
  if (const int error = files.RealPath(".", dir); error != 0) {
    return Say("cannot learn the real path of " + Where(line) + ": " + std::strerror(error), kUndoFileFailure);
  }
  UndoChooser chooser(dir, line.undo_record);
  const JournalReading reading =
      ReadJournalFromEnd(files, journal.path, [&chooser](std::string_view block) { return chooser.Feed(block); });
  if (!reading.failure.empty()) return Say(reading.failure, kUndoFileFailure);
  choice = chooser.Finish();
  for (const std::string& warning : DamagedLineWarnings(choice.skipped, true)) ScriptMessage(warning);
  if (choice.kind != UndoChoiceKind::Chosen) {
    const UndoRefusal refusal = ChoiceRefusal(choice, Where(line));
    return Say(refusal.message, refusal.exit_status);
  }
  return std::nullopt;
}

// The plan for the removal chosen, from what is on disk.
std::optional<int> Plan(FileSystem& files, const FoundList& list, const UndoChoice& choice, UndoPlan& plan) {
  if (list.read_only) return Say("DBList is read-only", kUndoFileFailure);
  ListOnDisk disk;
  if (list.exists) {
    const bool whole = WantsWholeList(choice.removal, choice.outcome);
    if (std::string failure = ReadListOnDisk(files, list.fd, choice.removal.record, whole, disk); !failure.empty()) {
      return Say(failure, kUndoFileFailure);
    }
  }
  UndoDecision decision = DecideUndo(choice.removal, choice.outcome, disk);
  if (const auto* refusal = std::get_if<UndoRefusal>(&decision)) return Say(refusal->message, refusal->exit_status);
  plan = std::move(std::get<UndoPlan>(decision));
  return std::nullopt;
}

// The plan's writes, the ending signals held back while they are made;
// left_behind gets what went wrong that does not undo them.
std::optional<int> Restore(FileSystem& files, const FoundList& list, const UndoPlan& plan, std::string& left_behind) {
  const EndSignalsHeld held;
  if (plan.make_again) {
    MakeAgainResult made = MakeListAgain(files, plan.list, plan.mode, std::string(kListFileName));
    if (made.outcome == MadeAgain::NameTaken) {
      return Say("cannot undo: a new DBList is there since the removal", kUndoChanged);
    }
    if (made.outcome == MadeAgain::Failed) return Say(made.failure, kUndoFileFailure);
    left_behind = std::move(made.failure);
    return std::nullopt;
  }
  if (plan.made_already) {
    if (const int error = files.SyncDirectory("."); error != 0) {
      return Say(std::string("cannot sync the directory of DBList: ") + std::strerror(error), kUndoFileFailure);
    }
    return std::nullopt;
  }
  std::size_t written = 0;
  if (std::string failure = WriteInPlace(files, list.fd, plan.writes, written, StopBetweenWritesForTest);
      !failure.empty()) {
    return Say(failure, kUndoFileFailure);
  }
  return std::nullopt;
}

}  // namespace

int RunUndo(const CommandLine& line, const NameCharset& charset, ScriptHost& host, const JournalPlace& journal) {
  if (!line.yes && !line.dry_run && !::isatty(STDIN_FILENO)) {
    return Say("not undoing without --yes when standard input is not a terminal", kScriptUsage);
  }
  FileSystem& files = CurrentFileSystem();
  FoundList list(files);
  if (const std::optional<int> status = FindList(line, host, files, list)) return *status;
  UndoChoice choice;
  if (const std::optional<int> status = Choose(line, files, journal, choice)) return *status;
  UndoPlan plan;
  if (const std::optional<int> status = Plan(files, list, choice, plan)) return *status;

  const std::string named = NameText(plan.name, charset) + " (record " + std::to_string(plan.record) + ")";
  if (line.dry_run) {
    return WriteOut("would restore " + named + "\n" + (plan.make_again ? "would create DBList\n" : ""));
  }
  if (!line.yes && !AnsweredYes("Restore " + named + " to " + ListFileText(line.directory) + "? [y/N] ")) {
    return kUndoNothing;
  }
  std::string left_behind;
  if (const std::optional<int> status = Restore(files, list, plan, left_behind)) return *status;

  const UndoEvent undo{choice.removal.id, SystemWallTime().seconds, RealUserName()};
  if (const JournalAppend recorded = AppendJournalLine(files, journal.path, JournalLine(undo));
      !recorded.failure.empty()) {
    return Say("restored " + named + ", but the journal could not record it: " + recorded.failure, kUndoFileFailure);
  }
  if (!left_behind.empty()) return Say("restored " + named + ", but " + left_behind, kUndoFileFailure);
  if (!line.verbose) return kScriptDone;
  return WriteDone("restored " + named + "\n" + (plan.make_again ? "created DBList\n" : ""), "restored " + named);
}

}  // namespace dbdel
