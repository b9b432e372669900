// A removal with each of its file calls failing in turn, with every fault
// that call can meet, in both front ends: the screen's removal (Down, Enter,
// "y") and the script mode's `--remove-record N --yes`. Each row says what
// each front end does: the screen takes the road the failure calls for (the
// fatal report with its code and record, a prompt, the message that DBList
// was changed, or going on), the script mode says so on stderr and ends with
// its exit status; and DBList must keep every entry in use but the chosen
// one. Other rows have another program change DBList just before one of the
// calls: what it wrote must survive. The rows name their call by what it does
// (the header read, the record write, ...).
//
// Both front ends record the removal in the journal: its removal line after
// the checks, before the first write to DBList, and its outcome line after
// the close. Rows for each of the journal's calls say what a journal that
// cannot be written does (the screen goes on and is told why; the script
// mode removes nothing); and after every row the journal must agree with
// what was done: no removal line where the checks stopped the run, none
// written to DBList unrecorded, the line synced before DBList's first
// write, and an outcome that says what DBList holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
#include "journal/removal_journal.h"
#include "main/run_dbdel.h"
#include "report/fatal_report.h"
#include "script/script_mode.h"
#include "support/captured_output.h"
#include "support/scripted_host.h"

namespace dbdel::faults {
namespace {

namespace keys = testing::keys;

// What the user is asked on the screen before the list shows, if anything.
enum class Prompt { None, ControlMissing, Retry };
// How the screen's run ends: after the removal or the question; on "There
// are no databases to delete"; in the fatal report; on the message that
// DBList was changed (nothing removed), or replaced during the removal.
enum class Ends { Normally, NothingToDelete, Fatal, ListChanged, ListReplaced };
// DBList afterwards: as before; with the chosen record removed (and the
// header rewritten); erased; only with the other entries kept; or exactly as
// the other program left it.
enum class List { Unchanged, Removed, Erased, OthersKept, AsChanged };

// What the screen's removal does.
struct OnScreen {
  Prompt prompt;
  Ends ends;
  int code;    // the fatal report's error number
  int record;  // and its record
  List list;
  // Why the journal's removal line (or, with outcome, its outcome line)
  // could not be written, as the screen's run is told it; empty: it was.
  std::string_view unrecorded = "";
  bool outcome = false;
};
constexpr OnScreen Screen(List list, Prompt prompt = Prompt::None) { return {prompt, Ends::Normally, 0, 0, list}; }
constexpr OnScreen ScreenFatal(int code, int record, List list) {
  return {Prompt::None, Ends::Fatal, code, record, list};
}
constexpr OnScreen ScreenChanged(List list) { return {Prompt::None, Ends::ListChanged, 0, 0, list}; }
constexpr OnScreen ScreenReplaced(List list) { return {Prompt::None, Ends::ListReplaced, 0, 0, list}; }
constexpr OnScreen kNothingToDelete{Prompt::None, Ends::NothingToDelete, 0, 0, List::Unchanged};

// What `--remove-record N --yes` does: its exit status and the line it
// writes on stderr after "dbdel: " (empty: none). For a record-file failure
// (report set) the line is "DBList, record R: WHAT[: REASON] (CODE)", the
// reason being the fault's errno where it has one, and REDAZAV.ERR holds
// the report; a failure after the removal was made durable says so first:
// "removed NAME (record N), but DBList, record R: ...".
struct InScript {
  int status;
  std::string_view message;
  List list;
  bool report = false;
  int code = 0;
  int record = 0;
  std::string_view what;  // a record-file failure: what failed
  bool removed = false;   // a record-file failure after the removal was durable
};
constexpr InScript Script(List list) { return {kScriptDone, "", list, false, 0, 0, ""}; }
constexpr InScript ScriptSays(int status, std::string_view message, List list) {
  return {status, message, list, false, 0, 0, ""};
}
constexpr std::string_view kChanged = "DBList was changed by another program; nothing was removed";
constexpr InScript ScriptChanged(List list) { return {kScriptBusy, kChanged, list, false, 0, 0, ""}; }
constexpr InScript ScriptReplaced(List list) {
  return {kScriptBusy, "DBList was replaced by another program during the removal", list, false, 0, 0, ""};
}
constexpr std::string_view kCannotOpenDenied = "cannot open DBList: Permission denied";
constexpr std::string_view kCannotOpenEio = "cannot open DBList: Input/output error";

struct Step {
  std::string_view what;
  Operation op;                  // its nth is counted by Numbered
  bool after_selection = false;  // the call comes after the user chose and confirmed
};

struct Case {
  std::string_view step;  // the Step's what
  Fault fault;
  std::optional<OnScreen> screen;  // none: the screen makes no such call
  std::optional<InScript> script;  // none: the script mode makes no such call
};

constexpr std::string_view kNotRecorded = "cannot record the removal for --undo: ";
constexpr std::string_view kNothingRemoved = "; nothing was removed";
constexpr std::string_view kOutcomeNotRecorded = "the removal's outcome could not be recorded in the journal: ";

constexpr std::uint64_t kRecord1 = kRecordSize;
constexpr std::uint64_t kRecord2 = 2 * kRecordSize;

// What another program's change left in DBList, for List::AsChanged.
Bytes g_changed;

// The other program's changes, each in place (the same file) unless it says
// otherwise, run just before the call of the row.
void Rewrite(const Bytes& bytes) {
  std::fstream file("DBList", std::ios::in | std::ios::out | std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  g_changed = testing::ReadFileBytes("DBList");
}
void ChangeHeader(const FileCallRecord&) {
  Bytes bytes = testing::ReadFileBytes("DBList");
  bytes[4] ^= 1;  // FreeCount
  Rewrite(bytes);
}
void ChangeRecord(const FileCallRecord& call) {
  Bytes bytes = testing::ReadFileBytes("DBList");
  bytes[call.position + 5] ^= 0x20;  // the first letter of the name
  Rewrite(bytes);
}
void Shorten(const FileCallRecord&) {
  std::filesystem::resize_file("DBList", kRecordSize);
  g_changed = testing::ReadFileBytes("DBList");
}
void AddEntry(const FileCallRecord&) {
  std::ofstream("DBList", std::ios::app | std::ios::binary).write("\0\0\0\0\4NEWS\0\0\0\0\0\0", 15);
  g_changed = testing::ReadFileBytes("DBList");
}
// Another list put in DBList's place under its name.
void Replace(const FileCallRecord&) {
  g_changed = testing::DbListOf({"OTHER", "LIST"});
  testing::WriteFileBytes("DBList.new", g_changed);
  std::filesystem::rename("DBList.new", "DBList");
}

constexpr Fault kEagain{"EAGAIN", EAGAIN};
constexpr Fault kEnolck{"ENOLCK", ENOLCK};
constexpr Fault kHeaderChanged{"another program changing the header", 0, ChangeHeader};
constexpr Fault kRecordChanged{"another program changing the record", 0, ChangeRecord};
constexpr Fault kShortened{"another program cutting DBList to its header", 0, Shorten};
constexpr Fault kEntryAdded{"another program adding an entry", 0, AddEntry};
constexpr Fault kReplaced{"another program putting another list in DBList's place", 0, Replace};

// The calls that begin the screen's removal: CONTROL's test and read (which
// names it in small letters, so that its name is looked for in the
// directory), and the test for DBList.
const std::vector<Step> kScreenOpening = {
    {"CONTROL existence test: look-up", {FileOp::LinkStatus, "CONTROL"}},
    {"CONTROL existence test: open", {FileOp::Open, "CONTROL"}},
    {"CONTROL existence test: open's check", {FileOp::Status, "CONTROL"}},
    {"CONTROL existence test: close", {FileOp::Close, "CONTROL"}},
    {"CONTROL: look-up of the name in small letters", {FileOp::LinkStatus, "control"}},
    {"CONTROL: the directory read for that name", {FileOp::ReadDirectory, "."}},
    {"CONTROL: open", {FileOp::Open, "CONTROL"}},
    {"CONTROL: open's check", {FileOp::Status, "CONTROL"}},
    {"CONTROL: read", {FileOp::Read, "CONTROL"}},
    {"CONTROL: close", {FileOp::Close, "CONTROL"}},
    {"DBList existence test: look-up", {FileOp::LinkStatus, "DBList"}},
    {"DBList existence test: open", {FileOp::Open, "DBList"}},
    {"DBList existence test: open's check", {FileOp::Status, "DBList"}},
    {"DBList existence test: close", {FileOp::Close, "DBList"}},
};

// The script mode's own check of DBList before it opens the list.
const std::vector<Step> kScriptOpening = {
    {"the script's check: look-up", {FileOp::LinkStatus, "DBList"}},
    {"the script's check: status", {FileOp::Stat, "DBList"}},
    {"the script's check: open", {FileOp::Open, "DBList"}},
    {"the script's check: close", {FileOp::Close, "DBList"}},
};

// The list's opening and load, then the checks before the removal's write.
const std::vector<Step> kListOpening = {
    {"DBList: look-up", {FileOp::LinkStatus, "DBList"}},
    {"DBList: open", {FileOp::Open, "DBList"}},
    {"DBList: open's check", {FileOp::Status, "DBList"}},
    {"DBList: lock", {FileOp::Lock, "DBList"}},
    {"DBList: header read", {FileOp::Read, "DBList"}},
    {"DBList: size", {FileOp::Status, "DBList"}},
    {"records read", {FileOp::Read, "DBList", kRecord1}},
    {"open file's identity before the removal", {FileOp::Status, "DBList"}, true},
    {"name's look-up before the removal", {FileOp::LinkStatus, "DBList"}, true},
    {"name's identity before the removal", {FileOp::Stat, "DBList"}, true},
    {"header check before the removal", {FileOp::Read, "DBList"}, true},
};

// The journal's removal line, once the checks have passed: DBList's status
// (and, for its only entry, its bytes), the data directory's path, the
// journal opened (its directory made, as it is missing), locked, looked at,
// appended to and synced, with the names made.
std::vector<Step> JournalLine(bool only_entry) {
  std::vector<Step> steps = {{"DBList's status for the journal", {FileOp::Status, "DBList"}, true}};
  if (only_entry) steps.push_back({"DBList read whole for the journal", {FileOp::Read, "DBList", 0}, true});
  steps.insert(steps.end(), {
                                {"the data directory's real path", {FileOp::RealPath, "."}, true},
                                {"journal: first open", {FileOp::Open, kJournal}, true},
                                {"journal: its directory made", {FileOp::MakeDirectory, "state"}, true},
                                {"journal: open", {FileOp::Open, kJournal}, true},
                                {"journal: identity", {FileOp::Status, kJournal}, true},
                                {"journal: lock", {FileOp::Lock, kJournal}, true},
                                {"journal: status", {FileOp::Status, kJournal}, true},
                                {"journal: removal line appended", {FileOp::Append, kJournal}, true},
                                {"journal: removal line synced", {FileOp::Sync, kJournal}, true},
                                {"journal: its directory synced", {FileOp::SyncDirectory, "state"}, true},
                                {"journal: the directory made synced", {FileOp::SyncDirectory, "."}, true},
                                {"journal: closed", {FileOp::Close, kJournal}, true},
                            });
  return steps;
}

// The outcome line after the close: the journal opened again, its last
// byte looked at (a line end, so none is added), the line appended (and not
// synced: a lost outcome reads as a removal cut off, which the file tells).
const std::vector<Step> kJournalOutcome = {
    {"journal again: open", {FileOp::Open, kJournal}, true},
    {"journal again: identity", {FileOp::Status, kJournal}, true},
    {"journal again: lock", {FileOp::Lock, kJournal}, true},
    {"journal again: status", {FileOp::Status, kJournal}, true},
    {"journal again: last byte read", {FileOp::Read, kJournal}, true},
    {"journal: outcome line appended", {FileOp::Append, kJournal}, true},
    {"journal again: closed", {FileOp::Close, kJournal}, true},
};

// Removing the second of three entries, or the only one.
// The chosen record, inside the first sector, written in one write and made
// durable; the name checked to be still the file written; then the header
// at the close, made durable too.
std::vector<Step> RecordAndClose(std::uint64_t record) {
  std::vector<Step> steps = {{"record check before the removal", {FileOp::Read, "DBList", record}, true}};
  const std::vector<Step> journal = JournalLine(record == kRecord1);
  steps.insert(steps.end(), journal.begin(), journal.end());
  steps.insert(steps.end(), {
                                {"the record written", {FileOp::Write, "DBList", record}, true},
                                {"the record synced", {FileOp::Sync, "DBList"}, true},
                                {"open file's identity after the write", {FileOp::Status, "DBList"}, true},
                                {"name's look-up after the write", {FileOp::LinkStatus, "DBList"}, true},
                                {"name's identity after the write", {FileOp::Stat, "DBList"}, true},
                                {"header check at the close", {FileOp::Read, "DBList"}, true},
                                {"header written", {FileOp::Write, "DBList"}, true},
                                {"header synced", {FileOp::Sync, "DBList"}, true},
                            });
  return steps;
}

const std::vector<Step> kRecord2AndClose = RecordAndClose(kRecord2);
const std::vector<Step> kThreeEntriesTail = {
    {"DBList closed", {FileOp::Close, "DBList"}, true},
};

// Removing the only entry, which erases the file: the header is written, the
// file read again, the name checked and deleted, and the file closed.
const std::vector<Step> kRecord1AndClose = RecordAndClose(kRecord1);
const std::vector<Step> kOneEntryTail = {
    {"size before the erase", {FileOp::Status, "DBList"}, true},
    {"records read again before the erase", {FileOp::Read, "DBList", kRecord1}, true},
    {"open file's identity before the delete", {FileOp::Status, "DBList"}, true},
    {"name's look-up before the delete", {FileOp::LinkStatus, "DBList"}, true},
    {"the name itself before the delete", {FileOp::LinkStatus, "DBList"}, true},
    {"the delete's look-up", {FileOp::LinkStatus, "DBList"}, true},
    {"the delete's read-only check", {FileOp::LinkStatus, "DBList"}, true},
    {"DBList deleted", {FileOp::Delete, "DBList"}, true},
    {"the directory synced", {FileOp::SyncDirectory, "."}, true},
    {"DBList closed", {FileOp::Close, "DBList"}, true},
};

// The steps one after another, each call numbered among the calls alike before it.
std::vector<Step> Numbered(std::initializer_list<const std::vector<Step>*> parts) {
  std::vector<Step> steps;
  for (const std::vector<Step>* part : parts) steps.insert(steps.end(), part->begin(), part->end());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].op.nth = static_cast<int>(
        std::count_if(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(i), [&](const Step& s) {
          return s.op.op == steps[i].op.op && s.op.file == steps[i].op.file && s.op.position == steps[i].op.position;
        }));
  }
  return steps;
}

// A row whose call both front ends make, with the same outcome: a
// record-file failure (the fatal report; the message and exit 3), another
// program's change or a check's (the message that DBList was changed; exit
// 4), or going on (the list as it says; exit 0).
Case BothFatal(std::string_view step, Fault fault, int code, int record, std::string_view what, List list) {
  return {step, fault, ScreenFatal(code, record, list),
          InScript{kScriptFileFailure, "", list, true, code, record, what}};
}
Case BothChanged(std::string_view step, Fault fault, List list) {
  return {step, fault, ScreenChanged(list), ScriptChanged(list)};
}
// A record-file failure once the removal is durable: the script says it removed.
Case BothFatalRemoved(std::string_view step, Fault fault, int code, int record, std::string_view what, List list) {
  Case c = BothFatal(step, fault, code, record, what, list);
  c.script->removed = true;
  return c;
}
Case BothGoOn(std::string_view step, Fault fault, List list) { return {step, fault, Screen(list), Script(list)}; }

constexpr std::string_view kCannotRead = "cannot read";
constexpr std::string_view kCannotWrite = "cannot write";
constexpr std::string_view kCannotSync = "cannot sync";
constexpr std::string_view kCannotPosition = "cannot position";
constexpr std::string_view kCannotClose = "cannot close";

// The calls only one front end makes.
std::vector<Case> FrontEndOpeningCases() {
  constexpr List kR = List::Removed;
  return {
      // A CONTROL that cannot be opened or read whole is told as missing; a
      // failed look-up of a name is made good by the directory read.
      {"CONTROL existence test: look-up", kEio, Screen(kR), {}},
      {"CONTROL existence test: open", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL existence test: open", kEacces, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL existence test: open's check", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL existence test: close", kEio, Screen(kR), {}},
      {"CONTROL: look-up of the name in small letters", kEio, Screen(kR), {}},
      {"CONTROL: the directory read for that name", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: open", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: open", kEacces, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: open's check", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: read", kEio, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: read", kShort, Screen(kR, Prompt::ControlMissing), {}},
      {"CONTROL: close", kEio, Screen(kR), {}},
      {"DBList existence test: look-up", kEio, Screen(kR), {}},
      // Only a list that is not there or may not be written is no list: an
      // I/O error is left for the list's open to meet (here it opens).
      {"DBList existence test: open", kEio, Screen(kR), {}},
      {"DBList existence test: open", kEacces, kNothingToDelete, {}},
      {"DBList existence test: open's check", kEio, Screen(kR), {}},
      // The test's failed close is not left for the list's open to read.
      {"DBList existence test: close", kEio, Screen(kR), {}},
      {"the script's check: look-up", kEio, {}, Script(kR)},
      {"the script's check: status", kEio, {}, ScriptSays(kScriptFileFailure, kCannotOpenEio, List::Unchanged)},
      {"the script's check: open", kEio, {}, ScriptSays(kScriptFileFailure, kCannotOpenEio, List::Unchanged)},
      {"the script's check: open", kEacces, {}, ScriptSays(kScriptFileFailure, kCannotOpenDenied, List::Unchanged)},
      {"the script's check: close", kEio, {}, Script(kR)},
  };
}

// The faults of the list's opening and checks, the same for both lists. An
// I/O error in a check is a failed read of what it was reading (record 0
// for the header and the identities, the record for its own), never a
// change; a short read, another program's bytes and a name that now names
// another file are changes.
std::vector<Case> ListOpeningCases(int chosen) {
  constexpr List kR = List::Removed;
  constexpr List kU = List::Unchanged;
  constexpr List kC = List::AsChanged;
  return {
      BothGoOn("DBList: look-up", kEio, kR),
      // The screen offers the retry, and "y" gets the list; the script mode
      // tells why it cannot open the list.
      {"DBList: open", kEio, Screen(kR, Prompt::Retry), ScriptSays(kScriptFileFailure, kCannotOpenEio, kU)},
      {"DBList: open", kEacces, Screen(kR, Prompt::Retry), ScriptSays(kScriptFileFailure, kCannotOpenDenied, kU)},
      {"DBList: open's check", kEio, Screen(kR, Prompt::Retry), ScriptSays(kScriptFileFailure, kCannotOpenEio, kU)},
      // Held by another process: the retry prompt, and "y" gets it; the
      // script mode tries again by itself. A lock the file system cannot
      // give: on without it.
      {"DBList: lock", kEacces, Screen(kR, Prompt::Retry), Script(kR)},
      {"DBList: lock", kEagain, Screen(kR, Prompt::Retry), Script(kR)},
      BothGoOn("DBList: lock", kEnolck, kR),
      BothGoOn("DBList: lock", kEio, kR),
      BothFatal("DBList: header read", kEio, 100, 0, kCannotRead, kU),
      BothFatal("DBList: header read", kShort, 100, 0, kCannotRead, kU),
      BothFatal("DBList: size", kEio, kDosGeneralFailure, 0, kCannotPosition, kU),
      // The records come in one block: a failed or short one is a failed
      // read of the first record not read whole.
      BothFatal("records read", kEio, 100, 1, kCannotRead, kU),
      BothFatal("open file's identity before the removal", kEio, 100, 0, kCannotRead, kU),
      BothGoOn("name's look-up before the removal", kEio, kR),
      BothFatal("name's identity before the removal", kEio, 100, 0, kCannotRead, kU),
      BothChanged("name's identity before the removal", kReplaced, kC),
      BothFatal("header check before the removal", kEio, 100, 0, kCannotRead, kU),
      BothChanged("header check before the removal", kShort, kU),
      BothChanged("header check before the removal", kHeaderChanged, kC),
      BothFatal("record check before the removal", kEio, 100, chosen, kCannotRead, kU),
      BothChanged("record check before the removal", kRecordChanged, kC),
      BothChanged("record check before the removal", kShortened, kC),
  };
}

// The record's writes and the close: each write is made durable before the
// next step, and a failed sync counts as a failed write of what it synced
// (101 of the record; the DOS code and record 0 for the header).
std::vector<Case> RecordAndCloseCases(int chosen, List removed) {
  constexpr List kU = List::Unchanged;
  constexpr List kR = List::Removed;
  constexpr List kO = List::OthersKept;
  return {
      BothFatal("the record written", kEio, 101, chosen, kCannotWrite, kU),
      BothFatal("the record written", kEnospc, 101, chosen, kCannotWrite, kU),
      BothFatal("the record written", kShort, 101, chosen, kCannotWrite, kO),
      BothFatal("the record synced", kEio, 101, chosen, kCannotSync, kO),
      // The name must still be the file written: a failed read of that is
      // told after the removal; another list put in its place makes it void.
      BothFatalRemoved("open file's identity after the write", kEio, 100, 0, kCannotRead, kR),
      BothGoOn("name's look-up after the write", kEio, removed),
      BothFatalRemoved("name's identity after the write", kEio, 100, 0, kCannotRead, kR),
      {"name's identity after the write", kReplaced, ScreenReplaced(List::AsChanged), ScriptReplaced(List::AsChanged)},
      // The header on disk is checked again before it is written: a failed
      // read stops the run; another program's header is not written over.
      BothFatalRemoved("header check at the close", kEio, 100, 0, kCannotRead, kR),
      BothGoOn("header check at the close", kHeaderChanged, removed == kR ? List::AsChanged : removed),
      BothFatalRemoved("header written", kEio, 101, 0, kCannotWrite, kR),
      BothFatalRemoved("header written", kEnospc, 101, 0, kCannotWrite, kR),
      BothFatalRemoved("header written", kShort, 101, 0, kCannotWrite, kR),
      BothFatalRemoved("header synced", kEio, kDosGeneralFailure, 0, kCannotSync, kR),
  };
}

// A journal call that fails: the screen goes on, as its screens say, and
// is told why afterwards; the script mode removes nothing (exit 3), or, for
// the outcome line, says that it is missing (exit 0, the removal done).
// A text the rows keep for as long as the tests run.
std::string_view Kept(std::string text) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}
Case Unrecorded(std::string_view step, Fault fault, std::string_view reason, List removed) {
  OnScreen screen = Screen(removed);
  screen.unrecorded = reason;
  const std::string_view said = Kept(std::string(kNotRecorded) + std::string(reason) + std::string(kNothingRemoved));
  return {step, fault, screen, ScriptSays(kScriptFileFailure, said, List::Unchanged)};
}
Case OutcomeUnrecorded(std::string_view step, Fault fault, std::string_view reason, List removed) {
  OnScreen screen = Screen(removed);
  screen.unrecorded = reason;
  screen.outcome = true;
  return {step, fault, screen,
          ScriptSays(kScriptDone, Kept(std::string(kOutcomeNotRecorded) + std::string(reason)), removed)};
}

// The journal's calls. DBList's own reads for the journal are reads of the
// removal, which a failure stops in both front ends; a write cut short goes
// on from where it stopped, under the lock; a failed close loses nothing.
std::vector<Case> JournalCases(List removed) {
  constexpr List kU = List::Unchanged;
  return {
      BothFatal("DBList's status for the journal", kEio, 100, 0, kCannotRead, kU),
      Unrecorded("the data directory's real path", kEio,
                 "cannot learn the data directory's real path: Input/output error", removed),
      Unrecorded("journal: first open", kEio, "cannot open the journal state/journal: Input/output error", removed),
      Unrecorded("journal: its directory made", kEacces, "cannot make the directory state: Permission denied", removed),
      Unrecorded("journal: open", kEio, "cannot open the journal state/journal: Input/output error", removed),
      Unrecorded("journal: identity", kEio, "cannot read the journal state/journal: Input/output error", removed),
      Unrecorded("journal: lock", kEnolck, "cannot lock the journal state/journal: No locks available", removed),
      Unrecorded("journal: status", kEio, "cannot read the journal state/journal: Input/output error", removed),
      Unrecorded("journal: removal line appended", kEnospc,
                 "cannot write the journal state/journal: No space left on device", removed),
      BothGoOn("journal: removal line appended", kShort, removed),
      Unrecorded("journal: removal line synced", kEio, "cannot sync the journal state/journal: Input/output error",
                 removed),
      Unrecorded("journal: its directory synced", kEio, "cannot sync the directory state: Input/output error", removed),
      Unrecorded("journal: the directory made synced", kEio, "cannot sync the directory .: Input/output error",
                 removed),
      BothGoOn("journal: closed", kEio, removed),
      OutcomeUnrecorded("journal again: open", kEio, "cannot open the journal state/journal: Input/output error",
                        removed),
      OutcomeUnrecorded("journal again: identity", kEio, "cannot read the journal state/journal: Input/output error",
                        removed),
      OutcomeUnrecorded("journal again: lock", kEnolck, "cannot lock the journal state/journal: No locks available",
                        removed),
      OutcomeUnrecorded("journal again: status", kEio, "cannot read the journal state/journal: Input/output error",
                        removed),
      OutcomeUnrecorded("journal again: last byte read", kEio,
                        "cannot read the journal state/journal: Input/output error", removed),
      OutcomeUnrecorded("journal: outcome line appended", kEnospc,
                        "cannot write the journal state/journal: No space left on device", removed),
      BothGoOn("journal again: closed", kEio, removed),
  };
}

std::vector<Case> OpeningCases(int chosen) {
  std::vector<Case> cases = FrontEndOpeningCases();
  const std::vector<Case> list = ListOpeningCases(chosen);
  cases.insert(cases.end(), list.begin(), list.end());
  return cases;
}

std::vector<Case> ThreeEntryCases() {
  std::vector<Case> cases = OpeningCases(2);
  const std::vector<Case> writes = RecordAndCloseCases(2, List::Removed);
  cases.insert(cases.end(), writes.begin(), writes.end());
  const std::vector<Case> journal = JournalCases(List::Removed);
  cases.insert(cases.end(), journal.begin(), journal.end());
  cases.insert(cases.end(),
               {
                   // Half of the three records' 45 bytes: record 1 whole, record 2 not.
                   BothFatal("records read", kShort, 100, 2, kCannotRead, List::Unchanged),
                   BothFatalRemoved("DBList closed", kEio, kDosGeneralFailure, 0, kCannotClose, List::Removed),
               });
  return cases;
}

std::vector<Case> OneEntryCases() {
  constexpr List kR = List::Removed;
  constexpr List kE = List::Erased;
  // With one entry every opening fault that lets the removal through erases the file.
  std::vector<Case> cases = OpeningCases(1);
  for (Case& c : cases) {
    if (c.screen && c.screen->list == kR) c.screen->list = kE;
    if (c.script && c.script->list == kR) c.script->list = kE;
  }
  const std::vector<Case> writes = RecordAndCloseCases(1, kE);
  cases.insert(cases.end(), writes.begin(), writes.end());
  const std::vector<Case> journal = JournalCases(kE);
  cases.insert(cases.end(), journal.begin(), journal.end());
  cases.insert(cases.end(),
               {
                   BothFatal("DBList read whole for the journal", kEio, 100, 0, kCannotRead, List::Unchanged),
                   BothFatal("records read", kShort, 100, 1, kCannotRead, List::Unchanged),
                   // The file is read again before it is erased: a failure there
                   // is the fatal report, with nothing erased; an entry added
                   // since the load keeps the file.
                   BothFatalRemoved("size before the erase", kEio, kDosGeneralFailure, 0, kCannotPosition, kR),
                   BothGoOn("size before the erase", kEntryAdded, List::AsChanged),
                   BothFatalRemoved("records read again before the erase", kEio, 100, 1, kCannotRead, kR),
                   BothFatalRemoved("records read again before the erase", kShort, 100, 1, kCannotRead, kR),
                   // The name must still name the open file when it is deleted;
                   // an I/O error in that check is a failed read.
                   BothFatalRemoved("open file's identity before the delete", kEio, 100, 0, kCannotRead, kR),
                   BothGoOn("open file's identity before the delete", kReplaced, List::AsChanged),
                   BothGoOn("name's look-up before the delete", kEio, kE),
                   BothFatalRemoved("the name itself before the delete", kEio, 100, 0, kCannotRead, kR),
                   BothGoOn("the delete's look-up", kEio, kE),
                   BothGoOn("the delete's read-only check", kEio, kE),
                   // The delete's outcome is not examined: the file stays, its entry removed.
                   BothGoOn("DBList deleted", kEio, kR),
                   BothGoOn("DBList deleted", kEacces, kR),
                   // The delete is made durable before the erase is reported.
                   BothFatalRemoved("the directory synced", kEio, kDosGeneralFailure, 0, kCannotSync, kE),
                   // The name is deleted before the close, so a close that fails
                   // comes after the file is gone.
                   BothFatalRemoved("DBList closed", kEio, kDosGeneralFailure, 0, kCannotClose, kE),
               });
  return cases;
}

// A DBList with the given names, all in use, whose header tail is not zero
// so that a rewritten header shows.
Bytes ListWith(std::initializer_list<std::string_view> names) {
  testing::RecordFileImage image;
  image.first_free = -1;
  image.reserved = 0xA1B2C3D4;
  for (std::string_view name : names) image.records.push_back(testing::DbEntry(name));
  Bytes bytes = image.Build();
  bytes[14] = 0x5A;
  return bytes;
}

// The keys that lead the screen's run down the case's road.
std::vector<std::uint16_t> KeysFor(const OnScreen& c, const Step& step, bool move_down) {
  std::vector<std::uint16_t> script;
  if (c.prompt == Prompt::ControlMissing) script.insert(script.end(), {keys::kEsc, keys::kPause});
  if (c.prompt == Prompt::Retry) script.push_back(keys::Char('y'));
  if (c.ends == Ends::NothingToDelete) {
    script.push_back(keys::kEsc);
    return script;
  }
  if (c.ends == Ends::Fatal && !step.after_selection) {
    script.push_back(keys::kEnter);  // the report's key
    return script;
  }
  if (move_down) script.push_back(keys::kDown);
  script.insert(script.end(), {keys::kEnter, keys::Char('y')});
  if (c.ends == Ends::Fatal) script.push_back(keys::kEnter);
  if (c.ends == Ends::ListChanged || c.ends == Ends::ListReplaced) script.push_back(keys::kEsc);  // the message's key
  return script;
}

std::vector<std::string> FilesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The records of `before` with record `chosen` removed as the removal writes
// it: the old free-chain head, then the header's bytes 4 to 14.
Bytes RecordsAfterRemoval(const Bytes& before, std::size_t chosen) {
  Bytes records(before.begin() + kRecordSize, before.end());
  const std::size_t at = (chosen - 1) * kRecordSize;
  std::copy(before.begin(), before.begin() + 4, records.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(before.begin() + 4, before.begin() + kRecordSize, records.begin() + static_cast<std::ptrdiff_t>(at + 4));
  return records;
}

const Step& StepNamed(const std::vector<Step>& steps, std::string_view what) {
  const auto it = std::find_if(steps.begin(), steps.end(), [what](const Step& s) { return s.what == what; });
  if (it == steps.end()) throw std::invalid_argument("no step " + std::string(what));
  return *it;
}

const Bytes kControl = testing::ControlBytes(14, 1, 0x1E, 0x4F);

// The files a run may leave, and DBList as the case says.
void ExpectFilesAfter(List expected, const Bytes& list, std::size_t chosen) {
  for (const std::string& name : FilesHere()) {
    EXPECT_TRUE(name == "CONTROL" || name == "DBList" || name == "REDAZAV.ERR" || name == "state") << name;
  }
  EXPECT_EQ(testing::ReadFileBytes("CONTROL"), kControl);
  // What another program wrote is its own; the rest keeps every entry.
  if (expected != List::AsChanged) ExpectEntriesKept(list, chosen);
  switch (expected) {
    case List::Unchanged: EXPECT_EQ(testing::ReadFileBytes("DBList"), list); break;
    case List::Removed: {
      ASSERT_TRUE(testing::FileThere("DBList"));
      const Bytes after = testing::ReadFileBytes("DBList");
      EXPECT_EQ(Bytes(after.begin() + kRecordSize, after.end()), RecordsAfterRemoval(list, chosen));
      break;
    }
    case List::Erased: EXPECT_FALSE(testing::FileThere("DBList")); break;
    case List::OthersKept: break;
    case List::AsChanged:
      ASSERT_FALSE(g_changed.empty()) << "no change was made";
      EXPECT_EQ(testing::ReadFileBytes("DBList"), g_changed);
      break;
  }
}

// A fresh directory holding CONTROL and the list, made the current one.
struct RunDir : testing::TempDir {
  explicit RunDir(const Bytes& list) {
    g_changed.clear();
    testing::WriteFileBytes("CONTROL", kControl);
    testing::WriteFileBytes("DBList", list);
  }
};

// The records' bytes of a list.
Bytes RecordOf(const Bytes& list, std::size_t record) {
  const auto at = static_cast<std::ptrdiff_t>(record * kRecordSize);
  return Bytes(list.begin() + at, list.begin() + at + static_cast<std::ptrdiff_t>(kRecordSize));
}
Bytes BytesOf(const EntryBytes& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// The index in the log of the first call that is alike op and succeeded, or
// the log's size.
std::size_t FirstMade(const std::vector<FileCallRecord>& log, FileOp op, std::string_view file, std::uint64_t at) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].op == op && log[i].path == file && (!Positioned(file) || log[i].position == at) && log[i].result == 0) {
      return i;
    }
  }
  return log.size();
}

// The journal agrees with what the run did to record `chosen` of `list`:
// its lines are whole; a removal line, when there is one, tells the record
// as loaded and as written, the header, the only entry's bytes; no write
// reached DBList's record without it (unless recorded is false: a run told
// that its line could not be written), and it was synced before the first;
// an outcome says what DBList holds.
void ExpectJournalAgrees(const Bytes& list, std::size_t chosen, const std::vector<FileCallRecord>& log, bool recorded) {
  const std::vector<std::optional<JournalEvent>> events = JournalEvents();
  const RemovalEvent* removal = nullptr;
  const JournalEvent* outcome = nullptr;
  for (const std::optional<JournalEvent>& event : events) {
    ASSERT_TRUE(event) << "a damaged line in the journal";
    if (const auto* r = std::get_if<RemovalEvent>(&*event)) {
      EXPECT_EQ(removal, nullptr) << "two removal lines";
      removal = r;
    } else {
      ASSERT_NE(removal, nullptr) << "an outcome before its removal";
      EXPECT_EQ(EventId(*event), removal->id);
      EXPECT_EQ(outcome, nullptr) << "two outcomes";
      outcome = &*event;
    }
  }
  const std::uint64_t at = chosen * kRecordSize;
  const std::size_t first_write = FirstMade(log, FileOp::Write, "DBList", at);
  if (removal == nullptr) {
    if (recorded) {
      EXPECT_EQ(first_write, log.size()) << "DBList was written without a removal line";
    }
    return;
  }
  EXPECT_EQ(removal->record, static_cast<std::int32_t>(chosen));
  EXPECT_EQ(BytesOf(removal->before), RecordOf(list, chosen));
  const Bytes records = RecordsAfterRemoval(list, chosen);
  EXPECT_EQ(BytesOf(removal->after), RecordOf(records, chosen - 1));
  EXPECT_EQ(BytesOf(removal->header), RecordOf(list, 0));
  const bool only = list.size() == 2 * kRecordSize;
  EXPECT_EQ(removal->only_entry, only);
  EXPECT_EQ(removal->list, only ? std::optional<std::string>(std::string(list.begin(), list.end())) : std::nullopt);
  if (recorded && first_write < log.size()) {
    EXPECT_LT(FirstMade(log, FileOp::Sync, kJournal, 0), first_write) << "the line was not synced before the write";
  }
  // A record write that failed and left the record as loaded failed.
  const bool tried = std::any_of(log.begin(), log.end(), [&](const FileCallRecord& call) {
    return call.op == FileOp::Write && call.path == "DBList" && call.position == at;
  });
  if (tried && first_write == log.size() &&
      RecordOf(testing::ReadFileBytes("DBList"), chosen) == RecordOf(list, chosen)) {
    EXPECT_TRUE(outcome != nullptr && std::holds_alternative<FailedEvent>(*outcome)) << "no failed line";
  }
  if (outcome == nullptr) return;  // cut off: the file tells
  // Another program's list in its place is not the removal's file.
  struct stat now {};
  const bool same_file = ::stat("DBList", &now) == 0 && static_cast<std::uint64_t>(now.st_dev) == removal->dev &&
                         static_cast<std::uint64_t>(now.st_ino) == removal->ino;
  if (const auto* done = std::get_if<DoneEvent>(outcome)) {
    EXPECT_EQ(done->erased, !testing::FileThere("DBList"));
    if (!done->erased && same_file) {
      EXPECT_EQ(RecordOf(testing::ReadFileBytes("DBList"), chosen), BytesOf(removal->after));
    }
  } else {
    ASSERT_TRUE(std::holds_alternative<FailedEvent>(*outcome));
    if (same_file) {
      EXPECT_EQ(RecordOf(testing::ReadFileBytes("DBList"), chosen), RecordOf(list, chosen)) << "failed, yet written";
    } else {
      EXPECT_EQ(std::get<FailedEvent>(*outcome).reason, "DBList was replaced by another program during the removal");
    }
  }
}

void RunOnScreen(const OnScreen& c, const Fault& fault, const Step& step, const Bytes& list, std::size_t chosen) {
  SCOPED_TRACE("the screen's removal");
  RunDir dir(list);
  testing::FileDouble files;
  testing::ScriptedHost host;
  for (std::uint16_t key : KeysFor(c, step, chosen == 2)) host.Type({key});
  bool fired = false;
  FailOperation(files, step.op, fault, fired);
  RemovalJournal journal(files, TestJournal(), JournalNeed::GoOn);
  try {
    EXPECT_EQ(RunDbdel(host, files, journal), 0);
  } catch (const testing::ScriptExhausted&) {
    return;  // already reported, with the screen; the next case still runs
  }
  EXPECT_EQ(journal.failure(), c.outcome ? "" : c.unrecorded);
  EXPECT_EQ(journal.outcome_failure(), c.outcome ? c.unrecorded : "");
  ExpectJournalAgrees(list, chosen, files.log(), c.unrecorded.empty() || c.outcome);
  EXPECT_TRUE(fired) << "the run did not make the call";
  EXPECT_EQ(host.keys_left(), 0u) << "the run ended before the road's last key";

  switch (c.prompt) {
    case Prompt::ControlMissing:
      EXPECT_NE(testing::RowText(host.ScreenAtKey(0), 11).find("The Control File is not on the disk"),
                std::string::npos);
      break;
    case Prompt::Retry:
      EXPECT_EQ(testing::TextAt(host.ScreenAtKey(0), 13, 19, 43), "The list of file names could not be opened.");
      break;
    case Prompt::None: break;
  }
  if (c.ends == Ends::NothingToDelete) {
    EXPECT_EQ(testing::TextAt(host.ScreenAtKey(0), 13, 24, 32), "There are no databases to delete");
  }
  if (c.ends == Ends::ListChanged) {
    const DisplayedPage& message = host.ScreenAtKey(host.keys_read() - 1);
    EXPECT_EQ(testing::TextAt(message, 13, 21, 38), "DBList was changed by another program.");
    EXPECT_EQ(testing::TextAt(message, 14, 30, 20), "Nothing was removed.");
  }
  if (c.ends == Ends::ListReplaced) {
    const DisplayedPage& message = host.ScreenAtKey(host.keys_read() - 1);
    EXPECT_EQ(testing::TextAt(message, 13, 21, 38), "DBList was replaced by another program");
    EXPECT_EQ(testing::TextAt(message, 14, 31, 19), "during the removal.");
  }
  if (c.ends == Ends::Fatal) {
    ExpectFatalReport(host.ScreenAtKey(host.keys_read() - 1), c.code, c.record);
  } else {
    EXPECT_FALSE(testing::FileThere("REDAZAV.ERR"));
  }
  ExpectFilesAfter(c.list, list, chosen);
}

// The name of a record of the list, as its bytes hold it.
std::string NameOf(const Bytes& list, std::size_t record) {
  const std::size_t at = record * kRecordSize;
  return std::string(list.begin() + static_cast<std::ptrdiff_t>(at + 5),
                     list.begin() + static_cast<std::ptrdiff_t>(at + 5 + list[at + 4]));
}

// `dbdel --remove-record N --yes` in the directory, on the file system given.
int RunScript(std::size_t record, FileSystem& files) {
  const CommandLine line = ReadCommandLine({"--remove-record", std::to_string(record), "--yes"});
  return RunScriptMode(line, NameCharset(NameEncoding::AsciiOnly), files, TestJournal());
}

void RunInScript(const InScript& c, const Fault& fault, const Step& step, const Bytes& list, std::size_t chosen) {
  SCOPED_TRACE("--remove-record " + std::to_string(chosen) + " --yes");
  RunDir dir(list);
  testing::FileDouble files;
  bool fired = false;
  FailOperation(files, step.op, fault, fired);
  std::string said;
  int status = 0;
  {
    testing::CapturedOutput out(STDOUT_FILENO);
    testing::CapturedOutput err(STDERR_FILENO);
    status = RunScript(chosen, files);
    said = err.Text();
    EXPECT_EQ(out.Text(), "");
  }
  ExpectJournalAgrees(list, chosen, files.log(), true);
  EXPECT_TRUE(fired) << "the run did not make the call";
  EXPECT_EQ(status, c.status);
  std::string message(c.message);
  if (c.report) {
    message = "DBList, record " + std::to_string(c.record) + ": " + std::string(c.what);
    if (fault.value > 0) message += std::string(": ") + std::strerror(fault.value);
    message += " (" + std::to_string(c.code) + ")";
    if (c.removed)
      message = "removed " + NameOf(list, chosen) + " (record " + std::to_string(chosen) + "), but " + message;
  }
  EXPECT_EQ(said, message.empty() ? "" : "dbdel: " + message + "\n");
  if (c.report) {
    ExpectReportFile(c.code, c.record);
  } else {
    EXPECT_FALSE(testing::FileThere("REDAZAV.ERR"));
  }
  ExpectFilesAfter(c.list, list, chosen);
}

// A run's steps in each front end.
struct Runs {
  std::vector<Step> screen;
  std::vector<Step> script;
};

Runs RunsOf(const std::vector<Step>& record, const std::vector<Step>& tail) {
  return {Numbered({&kScreenOpening, &kListOpening, &record, &tail, &kJournalOutcome}),
          Numbered({&kScriptOpening, &kListOpening, &record, &tail, &kJournalOutcome})};
}

void RunCases(const std::vector<Case>& cases, const Runs& runs, const Bytes& list, std::size_t chosen) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.fault.change ? ", just before it " : " fails with ") + c.fault.name);
    if (c.screen) RunOnScreen(*c.screen, c.fault, StepNamed(runs.screen, c.step), list, chosen);
    if (c.script) RunInScript(*c.script, c.fault, StepNamed(runs.script, c.step), list, chosen);
  }
}

// Every call of each front end meets at least one fault.
void ExpectEveryStepCovered(const Runs& runs, const std::vector<Case>& cases) {
  for (const Step& step : runs.screen) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.step == step.what && c.screen; }))
        << "no fault on the screen for " << step.what;
  }
  for (const Step& step : runs.script) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.step == step.what && c.script; }))
        << "no fault in the script mode for " << step.what;
  }
}

std::vector<std::string> Described(const std::vector<Step>& steps) {
  std::vector<std::string> lines;
  for (const Step& step : steps) lines.push_back(Describe(step.op));
  return lines;
}

std::vector<std::string> Described(const std::vector<FileCallRecord>& calls) {
  std::vector<std::string> lines;
  for (const FileCallRecord& call : calls) lines.push_back(faults::Describe(call));
  return lines;
}

// The tables name every call a removal makes, in the order it makes them,
// in both front ends.
TEST(RemovalFaults, TheFileCallsOfARemoval) {
  const struct {
    const char* what;
    Bytes list;
    std::vector<std::uint16_t> keys;
    std::size_t chosen;
    Runs runs;
  } runs[] = {
      {"three entries",
       ListWith({"ALPHA", "BRAVO", "CHARLIE"}),
       {keys::kDown, keys::kEnter, keys::Char('y')},
       2,
       RunsOf(kRecord2AndClose, kThreeEntriesTail)},
      {"one entry", ListWith({"ALPHA"}), {keys::kEnter, keys::Char('y')}, 1, RunsOf(kRecord1AndClose, kOneEntryTail)},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    {
      RunDir dir(run.list);
      testing::FileDouble files;
      testing::ScriptedHost host;
      for (std::uint16_t key : run.keys) host.Type({key});
      RemovalJournal journal(files, TestJournal(), JournalNeed::GoOn);
      EXPECT_EQ(RunDbdel(host, files, journal), 0);
      EXPECT_EQ(Described(files.log()), Described(run.runs.screen)) << "the screen's removal";
    }
    {
      RunDir dir(run.list);
      testing::FileDouble files;
      testing::CapturedOutput err(STDERR_FILENO);
      EXPECT_EQ(RunScript(run.chosen, files), kScriptDone);
      EXPECT_EQ(Described(files.log()), Described(run.runs.script)) << "the script mode's removal";
    }
  }
}

TEST(RemovalFaults, EachCallOfARemovalFailingInTurn) {
  const Runs runs = RunsOf(kRecord2AndClose, kThreeEntriesTail);
  const std::vector<Case> cases = ThreeEntryCases();
  ExpectEveryStepCovered(runs, cases);
  RunCases(cases, runs, ListWith({"ALPHA", "BRAVO", "CHARLIE"}), 2);
}

TEST(RemovalFaults, EachCallOfAnEraseFailingInTurn) {
  const Runs runs = RunsOf(kRecord1AndClose, kOneEntryTail);
  const std::vector<Case> cases = OneEntryCases();
  ExpectEveryStepCovered(runs, cases);
  RunCases(cases, runs, ListWith({"ALPHA"}), 1);
}

}  // namespace
}  // namespace dbdel::faults
