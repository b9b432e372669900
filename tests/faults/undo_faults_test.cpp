// `--undo --yes` with each of its file calls failing in turn, with every
// fault the call can meet: in place (the second of three entries removed)
// and with the erased list made again (its only entry removed), on a file
// system with hard links and on one without. A table
// says what each call's I/O error does; for every call and every fault the
// undo may leave only what a second undo can finish: the record as the
// removal left it, half restored (its status not 0) or restored, the header
// as the removal left it or restored, every other byte as it was; a list
// made again whole or not at all, never in the place of another. An undo
// reported as done is all there, its journal line included; and a second
// `--undo --yes` after any fault leaves the list exactly as it was before
// the removal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "faults/fault_injection.h"
#include "faults/undo_states.h"
#include "hosts/posix_files/posix_file_system.h"
#include "script/script_mode.h"
#include "support/captured_output.h"

namespace dbdel::faults {
namespace {

constexpr Fault kEagain{"EAGAIN", EAGAIN};

struct Scenario {
  const char* what;
  bool only_entry;        // the only entry removed: the list erased and made again
  bool no_links = false;  // a file system without hard links: every link fails with EPERM
};
constexpr Scenario kInPlace{"in place", false};
constexpr Scenario kMadeAgain{"made again", true};
constexpr Scenario kMadeAgainWithoutLinks{"made again without hard links", true, true};

// The scenario's file system: where it has no hard links, every link fails.
testing::FaultRule Underneath(const Scenario& s) {
  if (!s.no_links) return {};
  return [](const FileCallRecord& call) { return call.op == FileOp::Link ? EPERM : 0; };
}

// The list before the removal: its header's byte 14 not 0, so that the
// header the removal's close wrote differs from the one read.
Bytes ListBefore(const Scenario& s) {
  Bytes list = s.only_entry ? testing::DbListOf({"ONLY"}) : testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"});
  list[14] = 0x5A;
  return list;
}
constexpr std::size_t kChosen = 2;  // in place

// The removal the undo takes back, made by the script mode itself.
void Remove(const Scenario& s) {
  testing::WriteFileBytes("DBList", ListBefore(s));
  PosixFileSystem files;
  ASSERT_EQ(Script({"--remove-record", s.only_entry ? "1" : "2", "--yes"}, files), 0);
}

bool Undone() {
  const Bytes journal = testing::ReadFileBytes(std::string(kJournal));
  return std::string(journal.begin(), journal.end()).find("\"event\": \"undone\"") != std::string::npos;
}

// The names in the scratch directory but the journal's folder.
std::size_t NamesBesideTheJournal() {
  std::size_t names = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names += entry.path().filename() != "state";
  return names;
}

// What the undo left of the list, in the words of the checks.
std::string ListState(const Scenario& s, const Bytes& removed) {
  const Bytes before = ListBefore(s);
  const std::size_t names = NamesBesideTheJournal();
  if (s.only_entry) {
    if (!testing::FileThere("DBList")) return names == 0 ? "no DBList" : "no DBList, a temporary name left";
    if (testing::ReadFileBytes("DBList") != before) return "BAD: a part of DBList";
    if (testing::ModeOf("DBList") != 0644) return "BAD: DBList under another mode";
    return names == 1 ? "restored" : "restored, a temporary name left";
  }
  return InPlaceState(testing::ReadFileBytes("DBList"), before, removed, kChosen);
}

// One row of the table: what an I/O error in the call does.
struct Row {
  std::string call;  // as the log describes it, with the nth of the calls alike
  int status;
  std::string message;  // after "dbdel: "; "" for none
  std::string state;
};

// The calls of the scenario's undo as the double logs them, each with
// which of the calls alike it is; ops view the paths.
struct Calls {
  std::vector<std::string> paths;
  std::vector<std::string> described;
  std::vector<Operation> ops;
};

Calls CallsOf(const Scenario& s) {
  testing::TempDir dir;
  Remove(s);
  testing::FileDouble files;
  files.FailWhen(Underneath(s));
  EXPECT_EQ(Script({"--undo", "--yes"}, files), 0);
  Calls calls;
  for (const FileCallRecord& call : files.log()) calls.paths.push_back(CallFile(call.path));
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < calls.paths.size(); ++i) {
    const FileCallRecord& call = files.log()[i];
    const std::string name = faults::Describe(Operation{call.op, calls.paths[i], call.position});
    const int nth = seen[name]++;
    calls.ops.push_back({call.op, calls.paths[i], call.position, nth});
    calls.described.push_back(name + (nth > 0 ? " #" + std::to_string(nth + 1) : ""));
  }
  return calls;
}

// The text with the random part of a temporary name as "RANDOM".
std::string WithoutRandom(std::string text) {
  const std::string scratch = std::filesystem::current_path().string();
  for (std::size_t at = text.find(scratch); at != std::string::npos; at = text.find(scratch, at)) {
    text.replace(at, scratch.size(), "SCRATCH");
  }
  const std::string mark = "DBList.undo-";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (text.size() >= at + mark.size() + 16) text.replace(at + mark.size(), 16, "RANDOM");
  }
  return text;
}

// The faults a call can meet.
std::vector<Fault> FaultsFor(FileOp op) {
  switch (op) {
    case FileOp::Read: return {kEio, kShort};
    case FileOp::Write: return {kEio, kEnospc, kShort};
    case FileOp::Append: return {kEio, kEnospc, kShort};
    case FileOp::Lock: return {kEio, kEagain};
    default: return {kEio};
  }
}

std::vector<Row> RunEveryFault(const Scenario& s) {
  const Calls all = CallsOf(s);
  const std::vector<Operation>& calls = all.ops;
  const std::vector<std::string>& described = all.described;
  std::vector<Row> rows;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // The directories above the scratch one, which the journal's check
    // looks at too, are the machine's: not the scratch one's table.
    if (calls[k].file.starts_with('/')) continue;
    for (const Fault& fault : FaultsFor(calls[k].op)) {
      SCOPED_TRACE(described[k] + ": " + fault.name);
      testing::TempDir dir;
      Remove(s);
      const Bytes removed = s.only_entry ? Bytes{} : testing::ReadFileBytes("DBList");
      testing::FileDouble files;
      bool fired = false;
      FailOperation(files, calls[k], fault, fired, Underneath(s));
      std::string message;
      const int status = Script({"--undo", "--yes", "--wait", "0"}, files, &message);
      EXPECT_TRUE(fired);
      const std::string state = ListState(s, removed);
      EXPECT_EQ(state.find("BAD"), std::string::npos) << state;
      if (status == 0) {
        EXPECT_TRUE(state.starts_with("record restored, header restored") || state == "restored") << state;
        EXPECT_TRUE(Undone()) << "reported as done without its journal line";
        EXPECT_EQ(message, "");
      } else {
        EXPECT_NE(message, "");
      }
      // Whatever it left, a second undo finishes it.
      testing::FileDouble second;
      second.FailWhen(Underneath(s));
      const int again = Script({"--undo", "--yes"}, second);
      EXPECT_EQ(testing::ReadFileBytes("DBList"), ListBefore(s)) << "after a second undo, status " << again;
      EXPECT_TRUE(Undone());
      // A temporary name the undo could not delete was told; any other is
      // removed by the second.
      if (message.find("cannot delete") == std::string::npos) {
        EXPECT_EQ(NamesBesideTheJournal(), 1u) << "a temporary name left after a second undo";
      }
      if (fault.value == EIO) {
        if (message.starts_with("dbdel: ")) message.erase(0, 7);
        if (!message.empty() && message.back() == '\n') message.pop_back();
        rows.push_back({WithoutRandom(described[k]), status, WithoutRandom(message), state});
      }
    }
  }
  return rows;
}

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "\n  {\"" << r.call << "\", " << r.status << ", \"" << r.message << "\", \"" << r.state << "\"}";
}
bool operator==(const Row& a, const Row& b) {
  return a.call == b.call && a.status == b.status && a.message == b.message && a.state == b.state;
}

// What the states of the tables say.
constexpr const char* kAsRemoved = "record as removed, header as removed";
constexpr const char* kHalf = "record half restored, header as removed";
constexpr const char* kRecordBack = "record restored, header as removed";
constexpr const char* kAllBack = "record restored, header restored";
const std::string kIoError = ": Input/output error";
const std::string kRestoredBravo = "restored BRAVO (record 2), but the journal could not record it: ";
const std::string kRestoredOnly = "restored ONLY (record 1), but the journal could not record it: ";
const std::string kNotRecorded = "cannot undo: the journal could not record the undo: ";

// Before the first write, a failure writes nothing: the journal's hold and
// its checks, the reading, the undo's own line (which must be durable
// before DBList is touched), and the look at DBList's name; a lock that
// cannot be had for want of locks, a close after reading and a look-up that
// the name's search stands in for do not stop the undo. Each write's
// failure, and the look at the name after them, leaves what a second undo
// finishes; once the list is back, a journal that cannot take the undone
// line is told as such.
TEST(UndoFaults, InPlace) {
  const std::vector<Row> expected = {
      {"lstat DBList", 0, "", kAllBack},
      {"lstat DBList #2", 3, "cannot open DBList" + kIoError, kAsRemoved},
      {"stat DBList", 3, "cannot open DBList" + kIoError, kAsRemoved},
      {"open DBList", 3, "cannot open DBList" + kIoError, kAsRemoved},
      {"lock DBList", 0, "", kAllBack},
      {"status DBList", 0, "", kAllBack},
      {"open state/journal", 3, "cannot open the journal state/journal" + kIoError, kAsRemoved},
      {"status state/journal", 3, "cannot read the journal state/journal" + kIoError, kAsRemoved},
      {"lock state/journal", 3, "cannot lock the journal state/journal" + kIoError, kAsRemoved},
      {"real-path state", 3, "cannot trust the journal: state cannot be looked at" + kIoError, kAsRemoved},
      {"lstat SCRATCH", 3, "cannot trust the journal: SCRATCH cannot be looked at" + kIoError, kAsRemoved},
      {"lstat SCRATCH/state", 3, "cannot trust the journal: SCRATCH/state cannot be looked at" + kIoError, kAsRemoved},
      {"real-path .", 3, "cannot learn the real path of ." + kIoError, kAsRemoved},
      {"status state/journal #2", 3, "cannot read the journal state/journal" + kIoError, kAsRemoved},
      {"read state/journal", 3, "cannot read the journal state/journal" + kIoError, kAsRemoved},
      {"status DBList #2", 3, "cannot read DBList" + kIoError, kAsRemoved},
      {"read DBList @0", 3, "cannot read DBList" + kIoError, kAsRemoved},
      {"read DBList @30", 3, "cannot read DBList" + kIoError, kAsRemoved},
      {"status state/journal #3", 3, kNotRecorded + "cannot read the journal state/journal" + kIoError, kAsRemoved},
      {"read state/journal #2", 3, kNotRecorded + "cannot read the journal state/journal" + kIoError, kAsRemoved},
      {"append state/journal", 3, kNotRecorded + "cannot write the journal state/journal" + kIoError, kAsRemoved},
      {"sync state/journal", 3, kNotRecorded + "cannot sync the journal state/journal" + kIoError, kAsRemoved},
      {"status DBList #3", 3, "cannot read DBList" + kIoError, kAsRemoved},
      {"lstat DBList #3", 0, "", kAllBack},
      {"stat DBList #2", 3, "cannot read DBList" + kIoError, kAsRemoved},
      {"write DBList @34", 3, "cannot write DBList" + kIoError, kAsRemoved},
      {"sync DBList", 3, "cannot sync DBList" + kIoError, kHalf},
      {"write DBList @30", 3, "cannot write DBList" + kIoError, kHalf},
      {"sync DBList #2", 3, "cannot sync DBList" + kIoError, kRecordBack},
      {"write DBList @0", 3, "cannot write DBList" + kIoError, kRecordBack},
      {"sync DBList #3", 3, "cannot sync DBList" + kIoError, kAllBack},
      {"status DBList #4", 3, "cannot read DBList" + kIoError, kAllBack},
      {"lstat DBList #4", 0, "", kAllBack},
      {"stat DBList #3", 3, "cannot read DBList" + kIoError, kAllBack},
      {"status state/journal #4", 3, kRestoredBravo + "cannot read the journal state/journal" + kIoError, kAllBack},
      {"read state/journal #3", 3, kRestoredBravo + "cannot read the journal state/journal" + kIoError, kAllBack},
      {"append state/journal #2", 3, kRestoredBravo + "cannot write the journal state/journal" + kIoError, kAllBack},
      {"sync state/journal #2", 3, kRestoredBravo + "cannot sync the journal state/journal" + kIoError, kAllBack},
      {"close state/journal", 0, "", kAllBack},
      {"close DBList", 0, "", kAllBack},
  };
  EXPECT_EQ(RunEveryFault(kInPlace), expected);
}

// The rows of an undo that makes the erased list again: its temporary file
// linked to its name or, without hard links, renamed to it (nothing left to
// delete then). The rows before and after are the same.
std::vector<Row> MadeAgainRows(bool links) {
  const std::string temporary = "DBList.undo-RANDOM";
  std::vector<Row> rows = {
      {"lstat DBList", 0, "", "restored"},
      {"read-directory .", 3, "cannot open DBList" + kIoError, "no DBList"},
      {"lstat DBList #2", 3, "cannot open DBList" + kIoError, "no DBList"},
      {"open state/journal", 3, "cannot open the journal state/journal" + kIoError, "no DBList"},
      {"status state/journal", 3, "cannot read the journal state/journal" + kIoError, "no DBList"},
      {"lock state/journal", 3, "cannot lock the journal state/journal" + kIoError, "no DBList"},
      {"real-path state", 3, "cannot trust the journal: state cannot be looked at" + kIoError, "no DBList"},
      {"lstat SCRATCH", 3, "cannot trust the journal: SCRATCH cannot be looked at" + kIoError, "no DBList"},
      {"lstat SCRATCH/state", 3, "cannot trust the journal: SCRATCH/state cannot be looked at" + kIoError, "no DBList"},
      {"lstat DBList #3", 0, "", "restored"},
      {"read-directory . #2", 0, "", "restored"},
      {"lstat DBList #4", 0, "", "restored"},
      {"real-path .", 3, "cannot learn the real path of ." + kIoError, "no DBList"},
      {"status state/journal #2", 3, "cannot read the journal state/journal" + kIoError, "no DBList"},
      {"read state/journal", 3, "cannot read the journal state/journal" + kIoError, "no DBList"},
      {"status state/journal #3", 3, kNotRecorded + "cannot read the journal state/journal" + kIoError, "no DBList"},
      {"read state/journal #2", 3, kNotRecorded + "cannot read the journal state/journal" + kIoError, "no DBList"},
      {"append state/journal", 3, kNotRecorded + "cannot write the journal state/journal" + kIoError, "no DBList"},
      {"sync state/journal", 3, kNotRecorded + "cannot sync the journal state/journal" + kIoError, "no DBList"},
      {"open " + temporary, 3, "cannot create " + temporary + kIoError, "no DBList"},
      {"set-owner " + temporary, 3, "cannot set the owner of " + temporary + kIoError, "no DBList"},
      {"set-permissions " + temporary, 3, "cannot set the mode of " + temporary + kIoError, "no DBList"},
      {"write " + temporary + " @0", 3, "cannot write " + temporary + kIoError, "no DBList"},
      {"sync " + temporary, 3, "cannot sync " + temporary + kIoError, "no DBList"},
      {"status " + temporary, 3, "cannot read " + temporary + kIoError, "no DBList"},
      {"close " + temporary, 3, "cannot close " + temporary + kIoError, "no DBList"},
      {"link DBList", 3, "cannot link " + temporary + " to DBList" + kIoError, "no DBList"},
  };
  if (links) {
    rows.push_back({"delete " + temporary, 3, "restored ONLY (record 1), but cannot delete " + temporary + kIoError,
                    "restored, a temporary name left"});
  } else {
    rows.push_back({"rename DBList", 3, "cannot rename " + temporary + " to DBList" + kIoError, "no DBList"});
  }
  const std::vector<Row> after = {
      {"sync-directory .", 3, "cannot sync the directory of DBList" + kIoError, "restored"},
      {"lstat DBList #5", 3, "cannot read DBList" + kIoError, "restored"},
      {"status state/journal #4", 3, kRestoredOnly + "cannot read the journal state/journal" + kIoError, "restored"},
      {"read state/journal #3", 3, kRestoredOnly + "cannot read the journal state/journal" + kIoError, "restored"},
      {"append state/journal #2", 3, kRestoredOnly + "cannot write the journal state/journal" + kIoError, "restored"},
      {"sync state/journal #2", 3, kRestoredOnly + "cannot sync the journal state/journal" + kIoError, "restored"},
      {"close state/journal", 0, "", "restored"},
  };
  rows.insert(rows.end(), after.begin(), after.end());
  return rows;
}

// The file is written whole and durable under its temporary name before it
// gets its own, so a failure leaves no DBList, or a whole one; a temporary
// name that cannot be deleted is told. Under the journal's lock (an erased
// list has no DBList to lock) the undo looks whether another made the list
// meanwhile; a look that fails is no such list.
TEST(UndoFaults, MadeAgain) { EXPECT_EQ(RunEveryFault(kMadeAgain), MadeAgainRows(true)); }

// Without hard links the file made is renamed to its name by a rename that
// never replaces; a failure leaves no DBList or a whole one, and the
// temporary name is gone with the rename.
TEST(UndoFaults, MadeAgainWithoutHardLinks) { EXPECT_EQ(RunEveryFault(kMadeAgainWithoutLinks), MadeAgainRows(false)); }

}  // namespace
}  // namespace dbdel::faults
