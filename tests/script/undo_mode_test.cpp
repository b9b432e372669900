// `--undo` and `--undo-record` in the script mode, in process: removals made
// by `--remove-record N --yes` (or journal lines written here) taken back,
// newest first, byte for byte; the undo cut short finished; and every
// refusal, each with its message and exit status and nothing written,
// neither to DIR nor to the journal.
#include "script/undo_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "hosts/posix_files/posix_file_system.h"
#include "journal/journal_event.h"
#include "journal/journal_history.h"
#include "script/script_mode.h"
#include "support/captured_output.h"
#include "support/file_double.h"
#include "support/files.h"
#include "support/lock_holder.h"

namespace dbdel {
namespace {

using testing::Bytes;

constexpr const char* kJournalName = "journal.jsonl";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// One run of the script mode in the current directory, the journal beside DBList.
Outcome Dbdel(const std::vector<std::string>& arguments, FileSystem& files) {
  const CommandLine line = ReadCommandLine(arguments);
  testing::CapturedOutput out(STDOUT_FILENO);
  testing::CapturedOutput err(STDERR_FILENO);
  Outcome outcome;
  outcome.status = RunScriptMode(line, false, files, {kJournalName, ""});
  outcome.out = out.Text();
  outcome.err = err.Text();
  return outcome;
}

Outcome Dbdel(const std::vector<std::string>& arguments) {
  PosixFileSystem files;
  return Dbdel(arguments, files);
}

std::string Journal() {
  const Bytes bytes = testing::ReadFileBytes(kJournalName);
  return std::string(bytes.begin(), bytes.end());
}

void WriteJournal(const std::string& text) { testing::WriteFileBytes(kJournalName, Bytes(text.begin(), text.end())); }

// A list of five entries whose header's byte 14 is not 0, so that the
// header the removal's close writes differs from the one read.
Bytes FiveEntries() {
  Bytes list = testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"});
  list[14] = 0x5A;
  return list;
}

// The removal line the journal holds for the removal of `record`.
RemovalEvent RemovalOf(std::int32_t record) {
  JournalLineReader reader;
  std::string text = Journal();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::optional<JournalEvent> event = reader.Read(std::string_view(text).substr(at, end - at));
    if (event && std::holds_alternative<RemovalEvent>(*event) && std::get<RemovalEvent>(*event).record == record) {
      return std::get<RemovalEvent>(*event);
    }
    at = end + 1;
  }
  ADD_FAILURE() << "no removal of record " << record;
  return {};
}

TEST(Undo, TakesRemovalsBackNewestFirstByteForByte) {
  testing::TempDir dir;
  const Bytes before = FiveEntries();
  testing::WriteFileBytes("DBList", before);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  const Bytes after_first = testing::ReadFileBytes("DBList");
  ASSERT_EQ(Dbdel({"--remove-record", "4", "--yes"}).status, 0);

  const Outcome dry = Dbdel({"--undo", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "would restore DELTA (record 4)\n");
  const Outcome newest = Dbdel({"--undo", "--yes", "--verbose"});
  EXPECT_EQ(newest.status, 0) << newest.err;
  EXPECT_EQ(newest.out, "restored DELTA (record 4)\n");
  EXPECT_EQ(newest.err, "");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), after_first);
  const Outcome older = Dbdel({"--undo", "-y"});
  EXPECT_EQ(older.status, 0) << older.err;
  EXPECT_EQ(older.out, "");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before) << "the header is back too";
  const Outcome nothing = Dbdel({"--undo", "-y"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "dbdel: nothing to undo in .\n");

  // Each removal's undo line names it: the history shows both undone.
  const Outcome history = Dbdel({"--history"});
  EXPECT_NE(history.out.find("\t4\tDELTA\tundone\n"), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("\t2\tBRAVO\tundone\n"), std::string::npos) << history.out;
}

TEST(Undo, UndoRecordTakesBackThatRecordsNewestRemoval) {
  testing::TempDir dir;
  const Bytes before = FiveEntries();
  testing::WriteFileBytes("DBList", before);
  for (const char* record : {"1", "3", "5"}) ASSERT_EQ(Dbdel({"--remove-record", record, "--yes"}).status, 0);
  const Outcome three = Dbdel({"--undo-record", "3", "--yes", "--verbose"});
  EXPECT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(three.out, "restored CHARLIE (record 3)\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList")[3 * 15 + 4], 7) << "CHARLIE's length is back";
  const Outcome again = Dbdel({"--undo-record", "3", "--yes"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "dbdel: nothing to undo in .\n");
  // The rest still come back newest first, and the list as it was.
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored ECHO (record 5)\n");
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored ALPHA (record 1)\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
}

TEST(Undo, AnErasedListComesBackWholeWithItsMode) {
  testing::TempDir dir;
  Bytes before = testing::DbListOf({"ONLY"});
  before[14] = 0x5A;
  testing::WriteFileBytes("DBList", before);
  ::chmod("DBList", 0604);
  ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
  ASSERT_FALSE(testing::FileThere("DBList"));
  const Outcome dry = Dbdel({"--undo", "--dry-run"});
  EXPECT_EQ(dry.out, "would restore ONLY (record 1)\nwould create DBList\n");
  EXPECT_FALSE(testing::FileThere("DBList"));
  const Outcome undo = Dbdel({"--undo", "-y", "-v"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.out, "restored ONLY (record 1)\ncreated DBList\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
  EXPECT_EQ(testing::ModeOf("DBList"), 0604u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DBList", kJournalName})) << "no temporary name is left";
}

// An undo cut short leaves what a second one finishes: the record's bytes
// 4-14 back but not its status, or the record back but not the header.
TEST(Undo, ASecondUndoFinishesOneCutShort) {
  const Bytes before = FiveEntries();
  struct Case {
    const char* what;
    std::size_t from;  // the bytes from before the removal put back before the second undo
    std::size_t to;
  };
  const Case cases[] = {{"between the record's writes", 2 * 15 + 4, 3 * 15}, {"after the record", 2 * 15, 3 * 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::WriteFileBytes("DBList", before);
    ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
    Bytes cut = testing::ReadFileBytes("DBList");
    std::copy(before.begin() + static_cast<std::ptrdiff_t>(c.from), before.begin() + static_cast<std::ptrdiff_t>(c.to),
              cut.begin() + static_cast<std::ptrdiff_t>(c.from));
    testing::WriteFileBytes("DBList", cut);
    const Outcome undo = Dbdel({"--undo", "--yes", "--verbose"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "restored BRAVO (record 2)\n");
    EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
    EXPECT_EQ(Dbdel({"--undo", "-y"}).status, 1) << "the journal says it is undone";
  }
}

// A removal that failed is no removal to take back: the one before it is.
TEST(Undo, AFailedRemovalIsPassedOver) {
  testing::TempDir dir;
  const Bytes before = FiveEntries();
  testing::WriteFileBytes("DBList", before);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  RemovalEvent failed = RemovalOf(2);
  failed.id = "failed-one";
  failed.record = 3;
  WriteJournal(Journal() + JournalLine(failed) + JournalLine(FailedEvent{"failed-one", "a write failed"}));
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored BRAVO (record 2)\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
}

// A newer removal's line cut off in its append (a kill, a power cut) never
// had a write to DBList after it: the undo passes it with a warning
// naming it from the journal's end, and the next line appended starts on
// a line of its own.
TEST(Undo, ALineCutOffInItsAppendIsPassedOverWithAWarning) {
  testing::TempDir dir;
  const Bytes before = FiveEntries();
  testing::WriteFileBytes("DBList", before);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  RemovalEvent newer = RemovalOf(2);
  newer.id = "cut-one";
  newer.record = 3;
  const std::string cut = JournalLine(newer);
  WriteJournal(Journal() + cut.substr(0, cut.size() / 2));
  const Outcome undo = Dbdel({"--undo", "-vy"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.out, "restored BRAVO (record 2)\n");
  EXPECT_EQ(undo.err, "dbdel: the journal's line 1 from its end is damaged and was skipped\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
  const Outcome history = Dbdel({"--history"});
  EXPECT_EQ(history.err, "dbdel: the journal's line 3 is damaged and was skipped\n");
  EXPECT_NE(history.out.find("\t2\tBRAVO\tundone\n"), std::string::npos) << history.out;
}

// What each refusal leaves: nothing written, in DIR or in the journal.
TEST(Undo, EveryRefusalWritesNothing) {
  struct Case {
    const char* what;
    std::function<void()> make;  // after a removal of record 2 (of the only entry, with only)
    bool only = false;
    std::vector<std::string> arguments = {"--undo", "--yes"};
    int status = 4;
    std::string message;
  };
  const auto replace_list = [] {
    // A copy renamed over it: another file (while both are there, another inode).
    testing::WriteFileBytes("copy", testing::ReadFileBytes("DBList"));
    std::filesystem::rename("copy", "DBList");
  };
  const auto change_record = [] {
    Bytes bytes = testing::ReadFileBytes("DBList");
    bytes[2 * 15 + 7] ^= 1;
    testing::WriteFileBytes("DBList", bytes);
  };
  const auto cut_list = [] { std::filesystem::resize_file("DBList", 2 * 15 + 10); };
  const auto new_list = [] { testing::WriteFileBytes("dblist", testing::DbListOf({"NEW"})); };
  const auto remove_list = [] { std::filesystem::remove("DBList"); };
  const auto damage = [] {
    // A removal's line whole but for its form: not one cut off in its append.
    const std::string text = Journal();
    WriteJournal(text + text.substr(0, 40) + "\"}\n");
  };
  const auto unkept = [] {
    // The same removal of an only entry, as a list over 1 MiB records it.
    RemovalEvent removal = RemovalOf(1);
    removal.id = "large";
    removal.list.reset();
    WriteJournal(JournalLine(removal) + JournalLine(DoneEvent{"large", true}));
  };
  const Case cases[] = {
      {"another file has the name",
       replace_list,
       false,
       {"--undo", "--yes"},
       4,
       "dbdel: cannot undo: DBList was replaced since the removal\n"},
      {"the record changed",
       change_record,
       false,
       {"--undo", "--yes"},
       4,
       "dbdel: cannot undo: record 2 was changed since the removal\n"},
      {"the record past the end",
       cut_list,
       false,
       {"--undo", "--yes"},
       4,
       "dbdel: cannot undo: record 2 was changed since the removal\n"},
      {"DBList gone, not erased", remove_list, false, {"--undo", "--yes"}, 4, "dbdel: cannot undo: DBList is gone\n"},
      {"a new list where the erased one was, in another letter case",
       new_list,
       true,
       {"--undo", "--yes"},
       4,
       "dbdel: cannot undo: a new DBList is there since the removal\n"},
      {"the erased list was not kept",
       unkept,
       true,
       {"--undo", "--yes"},
       1,
       "dbdel: cannot undo: the erased list was larger than 1 MiB and was not kept\n"},
      {"the newest line is damaged",
       damage,
       false,
       {"--undo", "--yes"},
       3,
       "dbdel: cannot undo: the journal's record of it is damaged\n"},
      {"no removal of that record", [] {}, false, {"--undo-record", "3", "--yes"}, 1, "dbdel: nothing to undo in .\n"},
      {"no journal",
       [] { std::filesystem::remove(kJournalName); },
       false,
       {"--undo", "--yes"},
       1,
       "dbdel: nothing to undo in .\n"},
      {"the list read-only",
       [] { testing::SetReadOnly("DBList", true); },
       false,
       {"--undo", "--yes"},
       3,
       "dbdel: DBList is read-only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::WriteFileBytes("DBList", c.only ? testing::DbListOf({"ONLY"}) : FiveEntries());
    ASSERT_EQ(Dbdel({"--remove-record", c.only ? "1" : "2", "--yes"}).status, 0);
    c.make();
    const std::optional<Bytes> list =
        testing::FileThere("DBList") ? std::optional(testing::ReadFileBytes("DBList")) : std::nullopt;
    const std::optional<std::string> journal =
        testing::FileThere(kJournalName) ? std::optional(Journal()) : std::nullopt;
    const auto names = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    const Outcome undo = Dbdel(c.arguments);
    EXPECT_EQ(undo.status, c.status);
    EXPECT_EQ(undo.err, c.message);
    EXPECT_EQ(undo.out, "");
    EXPECT_EQ(testing::FileThere("DBList") ? std::optional(testing::ReadFileBytes("DBList")) : std::nullopt, list);
    EXPECT_EQ(testing::FileThere(kJournalName) ? std::optional(Journal()) : std::nullopt, journal);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), names);
  }
}

TEST(Undo, WaitsForALockedListAndGivesUp) {
  testing::TempDir dir;
  testing::WriteFileBytes("DBList", FiveEntries());
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  const Bytes removed = testing::ReadFileBytes("DBList");
  testing::LockHolder holder("DBList");
  ASSERT_TRUE(holder.holds());
  const Outcome undo = Dbdel({"--undo", "--yes", "--wait", "0"});
  EXPECT_EQ(undo.status, 4);
  EXPECT_EQ(undo.err, "dbdel: DBList is in use by another program\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), removed);
}

TEST(Undo, AJournalThatCannotBeReadOrWritten) {
  testing::TempDir dir;
  testing::WriteFileBytes("DBList", FiveEntries());
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  const Bytes removed = testing::ReadFileBytes("DBList");
  PosixFileSystem posix;
  const CommandLine line = ReadCommandLine({"--undo", "--yes"});
  {
    testing::CapturedOutput err(STDERR_FILENO);
    EXPECT_EQ(RunScriptMode(line, false, posix, {"", "HOME is not set"}), 3);
    EXPECT_EQ(err.Text(), "dbdel: cannot read the journal: HOME is not set\n");
  }
  {
    // A path through a regular file: ENOTDIR, whoever runs the test.
    testing::CapturedOutput err(STDERR_FILENO);
    EXPECT_EQ(RunScriptMode(line, false, posix, {"DBList/journal", ""}), 3);
    EXPECT_EQ(err.Text(), "dbdel: cannot open the journal DBList/journal: Not a directory\n");
  }
  EXPECT_EQ(testing::ReadFileBytes("DBList"), removed);

  // Restored, but its line not written: said, status 3; a second undo
  // finds the record back and writes the line.
  testing::FileDouble files;
  files.FailEvery(testing::FileOp::Append, ENOSPC);
  const Outcome undo = Dbdel({"--undo", "--yes"}, files);
  EXPECT_EQ(undo.status, 3);
  EXPECT_EQ(undo.err,
            "dbdel: restored BRAVO (record 2), but the journal could not record it: cannot write the journal "
            "journal.jsonl: No space left on device\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), FiveEntries());
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored BRAVO (record 2)\n");
  EXPECT_EQ(Dbdel({"--undo", "-y"}).status, 1);
}

}  // namespace
}  // namespace dbdel
