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
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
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
// DBList was changed (nothing removed).
enum class Ends { Normally, NothingToDelete, Fatal, ListChanged };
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
};
constexpr OnScreen Screen(List list, Prompt prompt = Prompt::None) { return {prompt, Ends::Normally, 0, 0, list}; }
constexpr OnScreen ScreenFatal(int code, int record, List list) {
  return {Prompt::None, Ends::Fatal, code, record, list};
}
constexpr OnScreen ScreenChanged(List list) { return {Prompt::None, Ends::ListChanged, 0, 0, list}; }
constexpr OnScreen kNothingToDelete{Prompt::None, Ends::NothingToDelete, 0, 0, List::Unchanged};

// What `--remove-record N --yes` does: its exit status and the line it
// writes on stderr after "dbdel: " (empty: none); for a record-file failure
// (report set) the line is the error box's and REDAZAV.ERR holds the report.
struct InScript {
  int status;
  std::string_view message;
  List list;
  bool report = false;
  int code = 0;
  int record = 0;
};
constexpr InScript Script(List list) { return {kScriptDone, "", list}; }
constexpr InScript ScriptSays(int status, std::string_view message, List list) { return {status, message, list}; }
constexpr InScript ScriptFatal(int code, int record, List list) {
  return {kScriptFileFailure, "", list, true, code, record};
}
constexpr std::string_view kChanged = "DBList was changed by another program; nothing was removed";
constexpr InScript ScriptChanged(List list) { return {kScriptBusy, kChanged, list}; }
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

// Removing the second of three entries.
const std::vector<Step> kThreeEntriesTail = {
    {"record check before the removal", {FileOp::Read, "DBList", kRecord2}, true},
    {"record marked deleted", {FileOp::Write, "DBList", kRecord2}, true},
    {"header check at the close", {FileOp::Read, "DBList"}, true},
    {"header written", {FileOp::Write, "DBList"}, true},
    {"DBList closed", {FileOp::Close, "DBList"}, true},
};

// Removing the only entry, which erases the file: the header is written, the
// file read again, the name checked and deleted, and the file closed.
const std::vector<Step> kOneEntryTail = {
    {"record check before the removal", {FileOp::Read, "DBList", kRecord1}, true},
    {"record marked deleted", {FileOp::Write, "DBList", kRecord1}, true},
    {"header check at the close", {FileOp::Read, "DBList"}, true},
    {"header written", {FileOp::Write, "DBList"}, true},
    {"size before the erase", {FileOp::Status, "DBList"}, true},
    {"records read again before the erase", {FileOp::Read, "DBList", kRecord1}, true},
    {"open file's identity before the delete", {FileOp::Status, "DBList"}, true},
    {"name's look-up before the delete", {FileOp::LinkStatus, "DBList"}, true},
    {"name's identity before the delete", {FileOp::Stat, "DBList"}, true},
    {"the delete's look-up", {FileOp::LinkStatus, "DBList"}, true},
    {"the delete's read-only check", {FileOp::LinkStatus, "DBList"}, true},
    {"DBList deleted", {FileOp::Delete, "DBList"}, true},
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
      {"DBList existence test: open", kEio, kNothingToDelete, {}},
      {"DBList existence test: open", kEacces, kNothingToDelete, {}},
      {"DBList existence test: open's check", kEio, kNothingToDelete, {}},
      // The test's failed close is not left for the list's open to read.
      {"DBList existence test: close", kEio, Screen(kR), {}},
      {"the script's check: look-up", kEio, {}, Script(kR)},
      {"the script's check: status", kEio, {}, ScriptSays(kScriptFileFailure, kCannotOpenEio, List::Unchanged)},
      {"the script's check: open", kEio, {}, ScriptSays(kScriptFileFailure, kCannotOpenEio, List::Unchanged)},
      {"the script's check: open", kEacces, {}, ScriptSays(kScriptFileFailure, kCannotOpenDenied, List::Unchanged)},
      {"the script's check: close", kEio, {}, Script(kR)},
  };
}

// The faults of the list's opening and checks, the same for both lists.
std::vector<Case> ListOpeningCases() {
  constexpr List kR = List::Removed;
  constexpr List kU = List::Unchanged;
  const InScript cannot_open = ScriptSays(kScriptFileFailure, kCannotOpenDenied, kU);
  return {
      {"DBList: look-up", kEio, Screen(kR), Script(kR)},
      // The screen offers the retry, and "y" gets the list; the script mode
      // tells that it cannot open the list.
      {"DBList: open", kEio, Screen(kR, Prompt::Retry), cannot_open},
      {"DBList: open", kEacces, Screen(kR, Prompt::Retry), cannot_open},
      {"DBList: open's check", kEio, Screen(kR, Prompt::Retry), cannot_open},
      // Held by another process: the retry prompt, and "y" gets it; the
      // script mode tries again by itself. A lock the file system cannot
      // give: on without it.
      {"DBList: lock", kEacces, Screen(kR, Prompt::Retry), Script(kR)},
      {"DBList: lock", kEagain, Screen(kR, Prompt::Retry), Script(kR)},
      {"DBList: lock", kEnolck, Screen(kR), Script(kR)},
      {"DBList: lock", kEio, Screen(kR), Script(kR)},
      {"DBList: header read", kEio, ScreenFatal(100, 0, kU), ScriptFatal(100, 0, kU)},
      {"DBList: header read", kShort, ScreenFatal(100, 0, kU), ScriptFatal(100, 0, kU)},
      {"DBList: size", kEio, ScreenFatal(kDosGeneralFailure, 0, kU), ScriptFatal(kDosGeneralFailure, 0, kU)},
      // The records come in one block: a failed or short one is a failed
      // read of the first record not read whole.
      {"records read", kEio, ScreenFatal(100, 1, kU), ScriptFatal(100, 1, kU)},
      // A check whose own call fails counts as a change: nothing is written.
      {"open file's identity before the removal", kEio, ScreenChanged(kU), ScriptChanged(kU)},
      {"name's look-up before the removal", kEio, Screen(kR), Script(kR)},
      {"name's identity before the removal", kEio, ScreenChanged(kU), ScriptChanged(kU)},
      {"name's identity before the removal", kReplaced, ScreenChanged(List::AsChanged), ScriptChanged(List::AsChanged)},
      {"header check before the removal", kEio, ScreenChanged(kU), ScriptChanged(kU)},
      {"header check before the removal", kShort, ScreenChanged(kU), ScriptChanged(kU)},
      {"header check before the removal", kHeaderChanged, ScreenChanged(List::AsChanged),
       ScriptChanged(List::AsChanged)},
      {"record check before the removal", kEio, ScreenChanged(kU), ScriptChanged(kU)},
      {"record check before the removal", kRecordChanged, ScreenChanged(List::AsChanged),
       ScriptChanged(List::AsChanged)},
      {"record check before the removal", kShortened, ScreenChanged(List::AsChanged), ScriptChanged(List::AsChanged)},
  };
}

std::vector<Case> OpeningCases() {
  std::vector<Case> cases = FrontEndOpeningCases();
  const std::vector<Case> list = ListOpeningCases();
  cases.insert(cases.end(), list.begin(), list.end());
  return cases;
}

std::vector<Case> ThreeEntryCases() {
  constexpr List kR = List::Removed;
  constexpr List kU = List::Unchanged;
  std::vector<Case> cases = OpeningCases();
  cases.insert(
      cases.end(),
      {
          // Half of the three records' 45 bytes: record 1 whole, record 2 not.
          {"records read", kShort, ScreenFatal(100, 2, kU), ScriptFatal(100, 2, kU)},
          {"record marked deleted", kEio, ScreenFatal(101, 2, kU), ScriptFatal(101, 2, kU)},
          {"record marked deleted", kEnospc, ScreenFatal(101, 2, kU), ScriptFatal(101, 2, kU)},
          {"record marked deleted", kShort, ScreenFatal(101, 2, List::OthersKept),
           ScriptFatal(101, 2, List::OthersKept)},
          // A header the check cannot read, or another program's, is not
          // written over; the close goes on, silently.
          {"header check at the close", kEio, Screen(kR), Script(kR)},
          {"header check at the close", kHeaderChanged, Screen(List::AsChanged), Script(List::AsChanged)},
          {"header written", kEio, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          {"header written", kEnospc, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          {"header written", kShort, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          {"DBList closed", kEio, ScreenFatal(kDosGeneralFailure, 0, kR), ScriptFatal(kDosGeneralFailure, 0, kR)},
      });
  return cases;
}

std::vector<Case> OneEntryCases() {
  constexpr List kR = List::Removed;
  constexpr List kU = List::Unchanged;
  constexpr List kE = List::Erased;
  // With one entry every opening fault that lets the removal through erases the file.
  std::vector<Case> cases = OpeningCases();
  for (Case& c : cases) {
    if (c.screen && c.screen->list == kR) c.screen->list = kE;
    if (c.script && c.script->list == kR) c.script->list = kE;
  }
  cases.insert(
      cases.end(),
      {
          {"records read", kShort, ScreenFatal(100, 1, kU), ScriptFatal(100, 1, kU)},
          {"record marked deleted", kEio, ScreenFatal(101, 1, kU), ScriptFatal(101, 1, kU)},
          {"record marked deleted", kEnospc, ScreenFatal(101, 1, kU), ScriptFatal(101, 1, kU)},
          {"record marked deleted", kShort, ScreenFatal(101, 1, List::OthersKept),
           ScriptFatal(101, 1, List::OthersKept)},
          // The header is left as it is, and the erase goes on: the file holds
          // no entry in use.
          {"header check at the close", kEio, Screen(kE), Script(kE)},
          {"header check at the close", kHeaderChanged, Screen(kE), Script(kE)},
          {"header written", kEio, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          {"header written", kEnospc, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          {"header written", kShort, ScreenFatal(101, 0, kR), ScriptFatal(101, 0, kR)},
          // The file is read again before it is erased: a failure there is the
          // fatal report, with nothing erased; an entry added since the load
          // keeps the file.
          {"size before the erase", kEio, ScreenFatal(kDosGeneralFailure, 0, kR),
           ScriptFatal(kDosGeneralFailure, 0, kR)},
          {"size before the erase", kEntryAdded, Screen(List::AsChanged), Script(List::AsChanged)},
          {"records read again before the erase", kEio, ScreenFatal(100, 1, kR), ScriptFatal(100, 1, kR)},
          {"records read again before the erase", kShort, ScreenFatal(100, 1, kR), ScriptFatal(100, 1, kR)},
          // The name must still name the open file when it is deleted.
          {"open file's identity before the delete", kEio, Screen(kR), Script(kR)},
          {"open file's identity before the delete", kReplaced, Screen(List::AsChanged), Script(List::AsChanged)},
          {"name's look-up before the delete", kEio, Screen(kE), Script(kE)},
          {"name's identity before the delete", kEio, Screen(kR), Script(kR)},
          {"the delete's look-up", kEio, Screen(kE), Script(kE)},
          {"the delete's read-only check", kEio, Screen(kE), Script(kE)},
          // The delete's outcome is not examined: the file stays, its entry removed.
          {"DBList deleted", kEio, Screen(kR), Script(kR)},
          {"DBList deleted", kEacces, Screen(kR), Script(kR)},
          // The name is deleted before the close, so a close that fails comes
          // after the file is gone.
          {"DBList closed", kEio, ScreenFatal(kDosGeneralFailure, 0, kE), ScriptFatal(kDosGeneralFailure, 0, kE)},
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
  if (c.ends == Ends::ListChanged) script.push_back(keys::kEsc);  // the message's key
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
    EXPECT_TRUE(name == "CONTROL" || name == "DBList" || name == "REDAZAV.ERR") << name;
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

void RunOnScreen(const OnScreen& c, const Fault& fault, const Step& step, const Bytes& list, std::size_t chosen) {
  SCOPED_TRACE("the screen's removal");
  RunDir dir(list);
  testing::FileDouble files;
  testing::ScriptedHost host;
  for (std::uint16_t key : KeysFor(c, step, chosen == 2)) host.Type({key});
  bool fired = false;
  FailOperation(files, step.op, fault, fired);
  try {
    EXPECT_EQ(RunDbdel(host, files), 0);
  } catch (const testing::ScriptExhausted&) {
    return;  // already reported, with the screen; the next case still runs
  }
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
  if (c.ends == Ends::Fatal) {
    ExpectFatalReport(host.ScreenAtKey(host.keys_read() - 1), c.code, c.record);
  } else {
    EXPECT_FALSE(testing::FileThere("REDAZAV.ERR"));
  }
  ExpectFilesAfter(c.list, list, chosen);
}

// `dbdel --remove-record N --yes` in the directory, on the file system given.
int RunScript(std::size_t record, FileSystem& files) {
  const CommandLine line = ReadCommandLine({"--remove-record", std::to_string(record), "--yes"});
  return RunScriptMode(line, false, files);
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
  EXPECT_TRUE(fired) << "the run did not make the call";
  EXPECT_EQ(status, c.status);
  const std::string message =
      c.report ? "DBList, record " + std::to_string(c.record) + ": " + ErrorLine(static_cast<std::uint16_t>(c.code))
               : std::string(c.message);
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

Runs RunsOf(const std::vector<Step>& tail) {
  return {Numbered({&kScreenOpening, &kListOpening, &tail}), Numbered({&kScriptOpening, &kListOpening, &tail})};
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
       RunsOf(kThreeEntriesTail)},
      {"one entry", ListWith({"ALPHA"}), {keys::kEnter, keys::Char('y')}, 1, RunsOf(kOneEntryTail)},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    {
      RunDir dir(run.list);
      testing::FileDouble files;
      testing::ScriptedHost host;
      for (std::uint16_t key : run.keys) host.Type({key});
      EXPECT_EQ(RunDbdel(host, files), 0);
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
  const Runs runs = RunsOf(kThreeEntriesTail);
  const std::vector<Case> cases = ThreeEntryCases();
  ExpectEveryStepCovered(runs, cases);
  RunCases(cases, runs, ListWith({"ALPHA", "BRAVO", "CHARLIE"}), 2);
}

TEST(RemovalFaults, EachCallOfAnEraseFailingInTurn) {
  const Runs runs = RunsOf(kOneEntryTail);
  const std::vector<Case> cases = OneEntryCases();
  ExpectEveryStepCovered(runs, cases);
  RunCases(cases, runs, ListWith({"ALPHA"}), 1);
}

}  // namespace
}  // namespace dbdel::faults
