// The undo run; see undo_mode.h.
#include "script/undo_mode.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "dblist/list_core.h"
#include "journal/journal_event.h"
#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "journal/removal_journal.h"
#include "journal/undo_choice.h"
#include "journal/undo_plan.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "script/end_signals_held.h"
#include "script/list_for_change.h"
#include "script/list_restore.h"
#include "script/script_output.h"
#include "script/script_question.h"
#include "script/script_status.h"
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
int FailWith(const std::string& message, int status) {
  ScriptMessage(message);
  return status;
}

// The exit status of a refused undo.
int RefusalStatus(UndoRefusalReason reason) {
  switch (reason) {
    case UndoRefusalReason::Nothing:
    case UndoRefusalReason::NotKept: return kScriptNothingDone;
    case UndoRefusalReason::Damaged: return kScriptFileFailure;
    case UndoRefusalReason::Changed: return kScriptBusy;
  }
  return kScriptBusy;
}

// DBList as the undo finds it: there in some letter case or not, and, where
// it may be written, open and locked until the run ends. Its records are
// read and written through the record layer's handle, which owns the
// descriptor; the lock and the looks at which file it is are the seam's
// own calls on that descriptor.
struct FoundList {
  FoundList() = default;
  ~FoundList() {
    if (records.File.open) {
      // Nothing of the header is written: the undo's writes are each durable already.
      static_cast<void>(CloseRecordFile(records, HeaderAtClose::Leave));
    }
  }
  FoundList(const FoundList&) = delete;
  FoundList& operator=(const FoundList&) = delete;

  bool exists = false;     // a name of DBList's in any letter case
  bool read_only = false;  // DOS's read-only rule: left unopened
  int fd = -1;             // the descriptor under records, while it is open
  RecordFile records;
};

// Finds DBList and, where it may be written, opens it and takes its lock,
// trying again while another program holds it until the wait is over. An
// exit status when the run ends here.
std::optional<int> FindList(const CommandLine& line, ScriptHost& host, FileSystem& files, FoundList& list) {
  std::string path;
  // A directory that cannot be read may hold DBList in another spelling.
  if (const int error = ResolveDosName(kListFileName, path); error != 0) return CannotOpenList(error);
  FileStatus status;
  if (const int error = files.StatusByName(path, LinkRule::Describe, status); error != 0) {
    if (error == ENOENT) return std::nullopt;  // no name of it in any letter case
    return CannotOpenList(error);
  }
  list.exists = true;
  const ListCheck check = CheckListAt(files, path, RunWrites::Yes, &list.fd);
  if (check.presence == ListPresence::ReadOnly) {
    list.read_only = true;
    return std::nullopt;
  }
  // A name that leads nowhere (a dangling link) is there, but cannot be opened.
  if (check.presence == ListPresence::Missing) return CannotOpenList(ENOENT);
  if (check.presence != ListPresence::Present) return CannotOpenList(check.error);
  if (const RecordFileResult failure = AdoptRecordFile(list.records, kListFileName, list.fd, kEntrySize)) {
    list.fd = -1;
    return CannotOpenList(failure->system_error != 0 ? failure->system_error : EMFILE);
  }
  LockWait wait(host, line.wait_seconds);
  for (;;) {
    const int error = files.Lock(list.fd);
    // A file system without locks does not stop the undo, as it does not
    // stop a removal: the checks of what is on disk stand guard alone.
    if (error != EAGAIN && error != EACCES) return std::nullopt;
    if (!wait.PauseBeforeRetry()) return ListInUse();
  }
}

// Whether a name of DBList's is in the current directory.
bool ListThere(FileSystem& files) {
  FileStatus status;
  std::string path;
  return ResolveDosName(kListFileName, path) == 0 && files.StatusByName(path, LinkRule::Describe, status) == 0;
}

// The most times the locks are taken again for a list made meanwhile.
constexpr int kMostLockTries = 3;

// The journal, held open and locked for the whole undo: so that the choice
// and the writes of two undos of one directory never interleave, even
// where an erased list leaves no DBList to lock. It must be one only its
// user controls, and not DBList itself.
std::optional<int> HoldJournal(const CommandLine& line, ScriptHost& host, FileSystem& files,
                               const JournalPlace& journal, const FoundList& list, HeldJournal& held, bool& missing) {
  if (journal.path.empty()) return FailWith("cannot read the journal: " + journal.reason, kScriptFileFailure);
  const JournalWait wait = JournalLockWait(host, line.wait_seconds);
  bool in_use = false;
  // The list's identity, for a journal that is the list (whose lock this
  // run holds already) to be refused before its lock is waited for.
  FileStatus status;
  const bool known = list.fd >= 0 && files.Status(list.fd, status) == 0;
  if (std::string failure = held.Open(wait, known ? &status.identity : nullptr, missing, in_use); !failure.empty()) {
    return FailWith(failure, in_use ? kScriptBusy : kScriptFileFailure);
  }
  if (missing) return std::nullopt;
  if (std::string problem = JournalTrustProblem(files, journal.path, ::geteuid(), &held.status()); !problem.empty()) {
    return FailWith("cannot trust the journal: " + problem, kScriptFileFailure);
  }
  return std::nullopt;
}

// The removal to take back, from the journal read to its end.
std::optional<int> Choose(const CommandLine& line, FileSystem& files, HeldJournal& held, bool missing,
                          UndoChoice& choice) {
  std::string dir;
  if (const int error = files.RealPath(".", dir); error != 0) {
    return FailWith("cannot learn the real path of " + DirectoryText(line.directory) + ": " + std::strerror(error),
                    kScriptFileFailure);
  }
  UndoChooser chooser(dir, line.undo_record);
  if (!missing) {
    const JournalReading reading =
        held.ReadFromItsEnd([&chooser](std::string_view block) { return chooser.Feed(block); });
    if (!reading.failure.empty()) return FailWith(reading.failure, kScriptFileFailure);
  }
  choice = chooser.Finish();
  for (const std::string& warning : DamagedLineWarnings(choice.skipped, true)) ScriptMessage(warning);
  if (choice.kind != UndoChoiceKind::Chosen) {
    const UndoRefusal refusal = ChoiceRefusal(choice, DirectoryText(line.directory));
    return FailWith(refusal.message, RefusalStatus(refusal.reason));
  }
  return std::nullopt;
}

// The plan for the removal chosen, from what is on disk.
std::optional<int> Plan(FoundList& list, const UndoChoice& choice, UndoPlan& plan) {
  if (list.read_only) return FailWith("DBList is read-only", kScriptFileFailure);
  ListOnDisk disk;
  if (list.exists) {
    const bool whole = WantsWholeList(choice.removal, choice.outcome);
    if (std::string failure = ReadListOnDisk(list.records, choice.removal.record, whole, disk); !failure.empty()) {
      return FailWith(failure, kScriptFileFailure);
    }
  }
  UndoDecision decision = DecideUndo(choice.removal, choice.outcome, disk);
  if (const auto* refusal = std::get_if<UndoRefusal>(&decision))
    return FailWith(refusal->message, RefusalStatus(refusal->reason));
  plan = std::move(std::get<UndoPlan>(decision));
  return std::nullopt;
}

// Whether the name DBList still stands for the open file (through a
// symbolic link, where DBList is one): another program may have put
// another file in its place since it was opened. 0 when it does,
// kReplaced when it does not, or the errno of a look that failed.
// identity, where given, gets the open file's.
constexpr int kReplaced = -1;
int StillTheList(FileSystem& files, int fd, FileIdentity* identity = nullptr) {
  FileStatus open;
  FileStatus named;
  if (const int error = files.Status(fd, open); error != 0) return error;
  if (identity != nullptr) *identity = open.identity;
  std::string path;
  if (const int error = ResolveDosName(kListFileName, path); error != 0) return error;
  const int error = files.StatusByName(path, LinkRule::Follow, named);
  if (error == ENOENT) return kReplaced;
  if (error != 0) return error;
  return open.identity == named.identity ? 0 : kReplaced;
}

// Removes the temporary name an undo cut short recorded, where it is one
// the undo makes and a file: the file it held is made again or there.
void RemoveLeftTemporary(FileSystem& files, const std::string& temporary) {
  FileStatus status;
  if (!IsTemporaryListName(temporary, std::string(kListFileName))) return;
  if (files.StatusByName(temporary, LinkRule::Describe, status) != 0 || status.kind != FileKind::Regular) return;
  files.Delete(temporary);
}

// How the plan's writes ended.
struct Restored {
  std::optional<int> status;  // the exit status when the undo ends without saying done
  bool untouched = false;     // ended with DBList as the removal left it
  std::string reason;         // then why, for the journal
  FileIdentity identity;      // DBList's after the writes
  std::string left_behind;    // what went wrong that does not undo them
};

constexpr std::string_view kReplacedDuringUndo = "DBList was replaced by another program during the undo";

Restored Untouched(std::string_view message, int status) {
  return {FailWith(std::string(message), status), true, std::string(message), {}, {}};
}

// The plan's writes, DBList's name checked before the first and after the last.
Restored Restore(FileSystem& files, FoundList& list, const UndoPlan& plan, const UndoChoice& choice,
                 const std::string& temporary) {
  Restored restored;
  if (plan.make_again) {
    const ListToMake make{
        plan.list, {plan.mode, choice.removal.uid, choice.removal.gid}, std::string(kListFileName), temporary};
    MakeAgainResult made = MakeListAgain(files, make);
    if (made.outcome == MadeAgain::NameTaken) {
      return Untouched("cannot undo: a new DBList is there since the removal", kScriptBusy);
    }
    if (made.outcome == MadeAgain::Replaced) return Untouched(kReplacedDuringUndo, kScriptBusy);
    if (made.outcome == MadeAgain::Failed) return {FailWith(made.failure, kScriptFileFailure), false, {}, {}, {}};
    restored.identity = made.identity;
    restored.left_behind = std::move(made.failure);
    return restored;
  }
  if (const int still = StillTheList(files, list.fd, &restored.identity); still != 0) {
    if (still == kReplaced) return Untouched(kReplacedDuringUndo, kScriptBusy);
    return Untouched(std::string("cannot read DBList: ") + std::strerror(still), kScriptFileFailure);
  }
  if (plan.made_already) {
    if (const int error = files.SyncDirectory("."); error != 0) {
      restored.status =
          FailWith(std::string("cannot sync the directory of DBList: ") + std::strerror(error), kScriptFileFailure);
    }
    return restored;
  }
  std::size_t written = 0;
  if (std::string failure = WriteInPlace(list.records, plan.writes, written, StopBetweenWritesForTest);
      !failure.empty()) {
    restored.status = FailWith(failure, kScriptFileFailure);
    return restored;
  }
  // Written: a look that fails now leaves the undo to finish, as a failed write does.
  if (const int still = StillTheList(files, list.fd); still == kReplaced) {
    return Untouched(kReplacedDuringUndo, kScriptBusy);
  } else if (still != 0) {
    restored.status = FailWith(std::string("cannot read DBList: ") + std::strerror(still), kScriptFileFailure);
  }
  return restored;
}

// The removal's outcome before the undo, as undo_failed names it.
std::string OutcomeBefore(RemovalOutcome outcome) {
  return outcome == RemovalOutcome::Erased ? "erased" : outcome == RemovalOutcome::Done ? "done" : "cut off";
}

}  // namespace

int RunUndo(const CommandLine& line, const NameCharset& charset, ScriptHost& host, FileSystem& files,
            const JournalPlace& journal) {
  if (const std::optional<int> status = RefuseWithoutAnswer(line, "undoing")) return *status;
  std::unique_ptr<FoundList> list;
  std::unique_ptr<HeldJournal> journal_held;
  bool missing = false;
  for (int tries = 1;; ++tries) {
    list = std::make_unique<FoundList>();
    if (const std::optional<int> status = FindList(line, host, files, *list)) return *status;
    journal_held = std::make_unique<HeldJournal>(files, journal.path);
    if (const std::optional<int> status = HoldJournal(line, host, files, journal, *list, *journal_held, missing)) {
      return *status;
    }
    // An erased list has no DBList to lock: the journal's lock stands for
    // it. Where an undo that held it made the list again meanwhile, both
    // locks are taken again in their order, DBList's first, as a removal
    // takes them (the other order would let two runs wait for each other).
    if (list->exists || tries == kMostLockTries || !ListThere(files)) break;
    journal_held.reset();
  }
  HeldJournal& held = *journal_held;
  UndoChoice choice;
  if (const std::optional<int> status = Choose(line, files, held, missing, choice)) return *status;
  UndoPlan plan;
  if (const std::optional<int> status = Plan(*list, choice, plan)) return *status;

  const std::string named = NamedRecord(NameText(plan.name, charset), plan.record);
  if (line.dry_run) {
    if (list->fd >= 0 && StillTheList(files, list->fd) == kReplaced) {
      return FailWith("DBList was replaced by another program meanwhile", kScriptBusy);
    }
    return WriteOut("would restore " + named + "\n" + (plan.make_again ? "would create DBList\n" : ""));
  }
  if (!line.yes && !AnsweredYes("Restore " + named + " to " + ListFileText(line.directory) + "? [y/N] ")) {
    return kScriptNothingDone;
  }
  // From the undo's line to its outcome, no ending signal comes between.
  const EndSignalsHeld signals_held;
  if (choice.undo_cut_off && !choice.temporary.empty()) RemoveLeftTemporary(files, choice.temporary);
  const std::string temporary = plan.make_again ? TemporaryListName(std::string(kListFileName)) : std::string();
  const UndoBegunEvent begun{choice.removal.id, SystemWallTime().seconds, RealUserName(), temporary};
  if (const JournalAppend recorded = held.Append(JournalLine(begun)); !recorded.failure.empty()) {
    if (recorded.appended) {
      held.Append(JournalLine(UndoFailedEvent{choice.removal.id, recorded.failure, OutcomeBefore(choice.outcome)}));
    }
    return FailWith("cannot undo: the journal could not record the undo: " + recorded.failure, kScriptFileFailure);
  }
  const Restored restored = Restore(files, *list, plan, choice, temporary);
  if (restored.untouched) {
    held.Append(JournalLine(UndoFailedEvent{choice.removal.id, restored.reason, OutcomeBefore(choice.outcome)}));
  }
  if (restored.status) return *restored.status;

  const UndoneEvent undone{choice.removal.id, restored.identity.device, restored.identity.inode};
  if (const JournalAppend recorded = held.Append(JournalLine(undone)); !recorded.failure.empty()) {
    return FailWith("restored " + named + ", but the journal could not record it: " + recorded.failure,
                    kScriptFileFailure);
  }
  if (!restored.left_behind.empty())
    return FailWith("restored " + named + ", but " + restored.left_behind, kScriptFileFailure);
  if (!line.verbose) return kScriptDone;
  if (!plan.make_again && (plan.made_already || plan.writes.empty())) {
    return WriteDone(named + " was restored already\n", named + " was restored already");
  }
  return WriteDone("restored " + named + "\n" + (plan.make_again ? "created DBList\n" : ""), "restored " + named);
}

}  // namespace dbdel
