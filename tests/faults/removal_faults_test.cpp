// A removal with each of its file calls failing in turn, with every fault
// that call can meet: the run must take the road that the failure calls for
// (the fatal report with its code and record, a prompt, the message that
// DBList was changed, or nothing at all), and DBList must keep every entry in
// use but the chosen one. Other rows have another program change DBList just
// before one of the calls: what it wrote must survive. The rows name their
// call by what it does (the header read, the record write, ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "faults/fault_injection.h"
#include "main/run_dbdel.h"
#include "support/file_double.h"
#include "support/scripted_host.h"

namespace dbdel::faults {
namespace {

namespace keys = testing::keys;

// What the user is asked before the list shows, if anything.
enum class Prompt { None, ControlMissing, Retry };
// How the run ends: after the removal or the question; on "There are no
// databases to delete"; in the fatal report; on the message that DBList was
// changed (nothing removed).
enum class Ends { Normally, NothingToDelete, Fatal, ListChanged };
// DBList afterwards: as before; with the chosen record removed (and the
// header rewritten); erased; only with the other entries kept; or exactly as
// the other program left it.
enum class List { Unchanged, Removed, Erased, OthersKept, AsChanged };

struct Step {
  std::string_view what;
  Operation op;
  bool after_selection;  // the call comes after the user chose and confirmed
};

struct Case {
  std::string_view step;  // the Step's what
  Fault fault;
  Prompt prompt;
  Ends ends;
  int code;    // the fatal report's error number
  int record;  // and its record
  List list;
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
void ChangeHeader(const FileCallInfo&) {
  Bytes bytes = testing::ReadFileBytes("DBList");
  bytes[4] ^= 1;  // FreeCount
  Rewrite(bytes);
}
void ChangeRecord(const FileCallInfo& call) {
  Bytes bytes = testing::ReadFileBytes("DBList");
  bytes[call.position + 5] ^= 0x20;  // the first letter of the name
  Rewrite(bytes);
}
void Shorten(const FileCallInfo&) {
  std::filesystem::resize_file("DBList", kRecordSize);
  g_changed = testing::ReadFileBytes("DBList");
}
void AddEntry(const FileCallInfo&) {
  std::ofstream("DBList", std::ios::app | std::ios::binary).write("\0\0\0\0\4NEWS\0\0\0\0\0\0", 15);
  g_changed = testing::ReadFileBytes("DBList");
}
// Another list put in DBList's place under its name.
void Replace(const FileCallInfo&) {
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

// The same calls begin every removal: CONTROL's test and read (which names
// it in small letters), the test for DBList, and its opening.
constexpr Step kOpeningSteps[] = {
    {"CONTROL existence test: open", {FileCall::Open, "CONTROL"}, false},
    {"CONTROL existence test: close", {FileCall::Close, "CONTROL"}, false},
    {"CONTROL: open", {FileCall::Open, "control"}, false},
    {"CONTROL: read", {FileCall::Read, "control"}, false},
    {"CONTROL: close", {FileCall::Close, "control"}, false},
    {"DBList existence test: open", {FileCall::Open, "DBList"}, false},
    {"DBList existence test: close", {FileCall::Close, "DBList"}, false},
    {"DBList: open", {FileCall::Open, "DBList", 0, 1}, false},
    {"DBList: lock", {FileCall::Lock, "DBList"}, false},
    {"DBList: header read", {FileCall::Read, "DBList"}, false},
    {"DBList: size", {FileCall::Stat, "DBList"}, false},
    {"records read", {FileCall::ReadBlock, "DBList", kRecord1}, false},
    // The checks before the removal's write.
    {"open file's identity before the removal", {FileCall::Identify, "DBList"}, true},
    {"name's identity before the removal", {FileCall::Identify, "DBList", 0, 1}, true},
    {"header check before the removal", {FileCall::Read, "DBList", 0, 1}, true},
};

std::vector<Step> Steps(std::initializer_list<Step> rest) {
  std::vector<Step> steps(std::begin(kOpeningSteps), std::end(kOpeningSteps));
  steps.insert(steps.end(), rest);
  return steps;
}

// Removing the second of three entries.
const std::vector<Step> kThreeEntries = Steps({
    {"record check before the removal", {FileCall::Read, "DBList", kRecord2}, true},
    {"record marked deleted", {FileCall::Write, "DBList", kRecord2}, true},
    {"header check at the close", {FileCall::Read, "DBList", 0, 2}, true},
    {"header written", {FileCall::Write, "DBList"}, true},
    {"DBList closed", {FileCall::Close, "DBList", 0, 1}, true},
});

// Removing the only entry, which erases the file: the header is written, the
// file read again, the name checked and deleted, and the file closed.
const std::vector<Step> kOneEntry = Steps({
    {"record check before the removal", {FileCall::Read, "DBList", kRecord1}, true},
    {"record marked deleted", {FileCall::Write, "DBList", kRecord1}, true},
    {"header check at the close", {FileCall::Read, "DBList", 0, 2}, true},
    {"header written", {FileCall::Write, "DBList"}, true},
    {"size before the erase", {FileCall::Stat, "DBList", 0, 1}, true},
    {"records read again before the erase", {FileCall::ReadBlock, "DBList", kRecord1, 1}, true},
    {"open file's identity before the delete", {FileCall::Identify, "DBList", 0, 2}, true},
    {"name's identity before the delete", {FileCall::Identify, "DBList", 0, 3}, true},
    {"DBList deleted", {FileCall::Delete, "DBList"}, true},
    {"DBList closed", {FileCall::Close, "DBList", 0, 1}, true},
});

// The faults of the opening calls, the same for both lists.
std::vector<Case> OpeningCases() {
  return {
      // A CONTROL that cannot be opened or read whole is told as missing.
      {"CONTROL existence test: open", kEio, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL existence test: open", kEacces, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL existence test: close", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL: open", kEio, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL: open", kEacces, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL: read", kEio, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL: read", kShort, Prompt::ControlMissing, Ends::Normally, 0, 0, List::Removed},
      {"CONTROL: close", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
      {"DBList existence test: open", kEio, Prompt::None, Ends::NothingToDelete, 0, 0, List::Unchanged},
      {"DBList existence test: open", kEacces, Prompt::None, Ends::NothingToDelete, 0, 0, List::Unchanged},
      // The test's failed close is not left for the list's open to read.
      {"DBList existence test: close", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
      {"DBList: open", kEio, Prompt::Retry, Ends::Normally, 0, 0, List::Removed},
      {"DBList: open", kEacces, Prompt::Retry, Ends::Normally, 0, 0, List::Removed},
      // Held by another process: the retry prompt, and "y" gets it. A lock
      // the file system cannot give: on without it.
      {"DBList: lock", kEacces, Prompt::Retry, Ends::Normally, 0, 0, List::Removed},
      {"DBList: lock", kEagain, Prompt::Retry, Ends::Normally, 0, 0, List::Removed},
      {"DBList: lock", kEnolck, Prompt::None, Ends::Normally, 0, 0, List::Removed},
      {"DBList: lock", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
      {"DBList: header read", kEio, Prompt::None, Ends::Fatal, 100, 0, List::Unchanged},
      {"DBList: header read", kShort, Prompt::None, Ends::Fatal, 100, 0, List::Unchanged},
      {"DBList: size", kEio, Prompt::None, Ends::Fatal, kDosGeneralFailure, 0, List::Unchanged},
      // The records come in one block: a failed or short one is a failed
      // read of the first record not read whole.
      {"records read", kEio, Prompt::None, Ends::Fatal, 100, 1, List::Unchanged},
      // A check whose own call fails counts as a change: nothing is written.
      {"open file's identity before the removal", kEio, Prompt::None, Ends::ListChanged, 0, 0, List::Unchanged},
      {"name's identity before the removal", kEio, Prompt::None, Ends::ListChanged, 0, 0, List::Unchanged},
      {"name's identity before the removal", kReplaced, Prompt::None, Ends::ListChanged, 0, 0, List::AsChanged},
      {"header check before the removal", kEio, Prompt::None, Ends::ListChanged, 0, 0, List::Unchanged},
      {"header check before the removal", kShort, Prompt::None, Ends::ListChanged, 0, 0, List::Unchanged},
      {"header check before the removal", kHeaderChanged, Prompt::None, Ends::ListChanged, 0, 0, List::AsChanged},
      {"record check before the removal", kEio, Prompt::None, Ends::ListChanged, 0, 0, List::Unchanged},
      {"record check before the removal", kRecordChanged, Prompt::None, Ends::ListChanged, 0, 0, List::AsChanged},
      {"record check before the removal", kShortened, Prompt::None, Ends::ListChanged, 0, 0, List::AsChanged},
  };
}

std::vector<Case> ThreeEntryCases() {
  std::vector<Case> cases = OpeningCases();
  cases.insert(cases.end(),
               {
                   // Half of the three records' 45 bytes: record 1 whole, record 2 not.
                   {"records read", kShort, Prompt::None, Ends::Fatal, 100, 2, List::Unchanged},
                   {"record marked deleted", kEio, Prompt::None, Ends::Fatal, 101, 2, List::Unchanged},
                   {"record marked deleted", kEnospc, Prompt::None, Ends::Fatal, 101, 2, List::Unchanged},
                   {"record marked deleted", kShort, Prompt::None, Ends::Fatal, 101, 2, List::OthersKept},
                   // A header the check cannot read, or another program's, is not
                   // written over; the close goes on, silently.
                   {"header check at the close", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
                   {"header check at the close", kHeaderChanged, Prompt::None, Ends::Normally, 0, 0, List::AsChanged},
                   {"header written", kEio, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
                   {"header written", kEnospc, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
                   {"header written", kShort, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
                   {"DBList closed", kEio, Prompt::None, Ends::Fatal, kDosGeneralFailure, 0, List::Removed},
               });
  return cases;
}

std::vector<Case> OneEntryCases() {
  // With one entry every opening fault that lets the removal through erases the file.
  std::vector<Case> cases = OpeningCases();
  for (Case& c : cases) {
    if (c.list == List::Removed) c.list = List::Erased;
  }
  cases.insert(
      cases.end(),
      {
          {"records read", kShort, Prompt::None, Ends::Fatal, 100, 1, List::Unchanged},
          {"record marked deleted", kEio, Prompt::None, Ends::Fatal, 101, 1, List::Unchanged},
          {"record marked deleted", kEnospc, Prompt::None, Ends::Fatal, 101, 1, List::Unchanged},
          {"record marked deleted", kShort, Prompt::None, Ends::Fatal, 101, 1, List::OthersKept},
          // The header is left as it is, and the erase goes on: the file holds
          // no entry in use.
          {"header check at the close", kEio, Prompt::None, Ends::Normally, 0, 0, List::Erased},
          {"header check at the close", kHeaderChanged, Prompt::None, Ends::Normally, 0, 0, List::Erased},
          {"header written", kEio, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
          {"header written", kEnospc, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
          {"header written", kShort, Prompt::None, Ends::Fatal, 101, 0, List::Removed},
          // The file is read again before it is erased: a failure there is the
          // fatal report, with nothing erased; an entry added since the load
          // keeps the file.
          {"size before the erase", kEio, Prompt::None, Ends::Fatal, kDosGeneralFailure, 0, List::Removed},
          {"size before the erase", kEntryAdded, Prompt::None, Ends::Normally, 0, 0, List::AsChanged},
          {"records read again before the erase", kEio, Prompt::None, Ends::Fatal, 100, 1, List::Removed},
          {"records read again before the erase", kShort, Prompt::None, Ends::Fatal, 100, 1, List::Removed},
          // The name must still name the open file when it is deleted.
          {"open file's identity before the delete", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
          {"open file's identity before the delete", kReplaced, Prompt::None, Ends::Normally, 0, 0, List::AsChanged},
          {"name's identity before the delete", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
          // The delete's outcome is not examined: the file stays, its entry removed.
          {"DBList deleted", kEio, Prompt::None, Ends::Normally, 0, 0, List::Removed},
          {"DBList deleted", kEacces, Prompt::None, Ends::Normally, 0, 0, List::Removed},
          // The name is deleted before the close, so a close that fails comes
          // after the file is gone.
          {"DBList closed", kEio, Prompt::None, Ends::Fatal, kDosGeneralFailure, 0, List::Erased},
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

// The keys that lead the run down the case's road.
std::vector<std::uint16_t> KeysFor(const Case& c, const Step& step, bool move_down) {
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

void RunCase(const Case& c, const std::vector<Step>& steps, const Bytes& list, std::size_t chosen) {
  const Step& step = StepNamed(steps, c.step);
  SCOPED_TRACE(std::string(step.what) + (c.fault.change ? ", just before it " : " fails with ") + c.fault.name);
  g_changed.clear();
  testing::TempDir dir;
  const Bytes control = testing::ControlBytes(14, 1, 0x1E, 0x4F);
  testing::WriteFileBytes("CONTROL", control);
  testing::WriteFileBytes("DBList", list);

  testing::FileDouble files;
  testing::ScriptedHost host;
  for (std::uint16_t key : KeysFor(c, step, chosen == 2)) host.Type({key});
  bool fired = false;
  FailOperation(step.op, c.fault, fired);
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
  for (const std::string& name : FilesHere()) {
    EXPECT_TRUE(name == "CONTROL" || name == "DBList" || name == "REDAZAV.ERR") << name;
  }
  EXPECT_EQ(testing::ReadFileBytes("CONTROL"), control);

  // What another program wrote is its own; the rest keeps every entry.
  if (c.list != List::AsChanged) ExpectEntriesKept(list, chosen);
  switch (c.list) {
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

// The tables name every call a removal makes, in the order it makes them.
TEST(RemovalFaults, TheFileCallsOfARemoval) {
  const struct {
    const char* what;
    Bytes list;
    std::vector<std::uint16_t> keys;
    const std::vector<Step>& steps;
  } runs[] = {
      {"three entries",
       ListWith({"ALPHA", "BRAVO", "CHARLIE"}),
       {keys::kDown, keys::kEnter, keys::Char('y')},
       kThreeEntries},
      {"one entry", ListWith({"ALPHA"}), {keys::kEnter, keys::Char('y')}, kOneEntry},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    testing::TempDir dir;
    testing::WriteFileBytes("CONTROL", testing::ControlBytes(14, 1, 0x1E, 0x4F));
    testing::WriteFileBytes("DBList", run.list);
    testing::FileDouble files;
    testing::ScriptedHost host;
    for (std::uint16_t key : run.keys) host.Type({key});
    std::vector<std::string> seen;
    RecordCalls(seen);
    EXPECT_EQ(RunDbdel(host, files), 0);
    std::vector<std::string> expected;
    for (const Step& step : run.steps) expected.push_back(Describe(step.op.call, step.op.file, step.op.position));
    EXPECT_EQ(seen, expected);
  }
}

// Every call of the table meets at least one fault.
void ExpectEveryStepCovered(const std::vector<Step>& steps, const std::vector<Case>& cases) {
  for (const Step& step : steps) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.step == step.what; }))
        << "no fault for " << step.what;
  }
}

TEST(RemovalFaults, EachCallOfARemovalFailingInTurn) {
  const Bytes list = ListWith({"ALPHA", "BRAVO", "CHARLIE"});
  const std::vector<Case> cases = ThreeEntryCases();
  ExpectEveryStepCovered(kThreeEntries, cases);
  for (const Case& c : cases) RunCase(c, kThreeEntries, list, 2);
}

TEST(RemovalFaults, EachCallOfAnEraseFailingInTurn) {
  const Bytes list = ListWith({"ALPHA"});
  const std::vector<Case> cases = OneEntryCases();
  ExpectEveryStepCovered(kOneEntry, cases);
  for (const Case& c : cases) RunCase(c, kOneEntry, list, 1);
}

}  // namespace
}  // namespace dbdel::faults
