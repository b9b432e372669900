// `--undo` and `--undo-record` in the script mode, in process: removals made
// by `--remove-record N --yes` (or journal lines written here) taken back,
// newest first, byte for byte; the undo cut short finished; and every
// refusal, each with its message and exit status and nothing written,
// neither to DIR nor to the journal.
#include "script/undo_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "support/list_and_journal.h"
#include "support/lock_holder.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::kTestJournal;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// One run of the script mode in the current directory, the journal beside
// DBList (or at journal).
Outcome Dbdel(const std::vector<std::string>& arguments, FileSystem& files, const std::string& journal = kTestJournal) {
  const CommandLine line = ReadCommandLine(arguments);
  testing::CapturedOutput out(STDOUT_FILENO);
  testing::CapturedOutput err(STDERR_FILENO);
  Outcome outcome;
  outcome.status = RunScriptMode(line, NameCharset(NameEncoding::AsciiOnly), files, {journal, ""});
  outcome.out = out.Text();
  outcome.err = err.Text();
  return outcome;
}

Outcome Dbdel(const std::vector<std::string>& arguments) {
  PosixFileSystem files;
  return Dbdel(arguments, files);
}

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
  const std::string text = testing::ReadFileText(kTestJournal);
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
  const Bytes before = FiveEntries();
  testing::ListAndJournal scratch(before);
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
  const Bytes before = FiveEntries();
  testing::ListAndJournal scratch(before);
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
  EXPECT_EQ(names, (std::vector<std::string>{"DBList", kTestJournal})) << "no temporary name is left";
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
    testing::ListAndJournal scratch(before);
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
  const Bytes before = FiveEntries();
  testing::ListAndJournal scratch(before);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  RemovalEvent failed = RemovalOf(2);
  failed.id = "failed-one";
  failed.record = 3;
  scratch.Append(JournalLine(failed) + JournalLine(FailedEvent{"failed-one", "a write failed"}));
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored BRAVO (record 2)\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
}

// A newer removal's line cut off in its append (a kill, a power cut) never
// had a write to DBList after it: the undo passes it with a warning
// naming it from the journal's end, and the next line appended starts on
// a line of its own.
TEST(Undo, ALineCutOffInItsAppendIsPassedOverWithAWarning) {
  const Bytes before = FiveEntries();
  testing::ListAndJournal scratch(before);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  RemovalEvent newer = RemovalOf(2);
  newer.id = "cut-one";
  newer.record = 3;
  const std::string cut = JournalLine(newer);
  scratch.Append(cut.substr(0, cut.size() / 2));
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
    const std::string text = testing::ReadFileText(kTestJournal);
    testing::WriteFileText(kTestJournal, text + text.substr(0, 40) + "\"}\n");
  };
  const auto unkept = [] {
    // The same removal of an only entry, as a list over 1 MiB records it.
    RemovalEvent removal = RemovalOf(1);
    removal.id = "large";
    removal.list.reset();
    testing::WriteFileText(kTestJournal, JournalLine(removal) + JournalLine(DoneEvent{"large", true}));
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
       [] { std::filesystem::remove(kTestJournal); },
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
    testing::ListAndJournal scratch(c.only ? testing::DbListOf({"ONLY"}) : FiveEntries());
    ASSERT_EQ(Dbdel({"--remove-record", c.only ? "1" : "2", "--yes"}).status, 0);
    c.make();
    const std::optional<Bytes> list = testing::BytesIfThere("DBList");
    const std::optional<Bytes> journal = testing::BytesIfThere(kTestJournal);
    const auto names = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    const Outcome undo = Dbdel(c.arguments);
    EXPECT_EQ(undo.status, c.status);
    EXPECT_EQ(undo.err, c.message);
    EXPECT_EQ(undo.out, "");
    EXPECT_EQ(testing::BytesIfThere("DBList"), list);
    EXPECT_EQ(testing::BytesIfThere(kTestJournal), journal);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), names);
  }
}

TEST(Undo, WaitsForALockedListAndGivesUp) {
  testing::ListAndJournal scratch(FiveEntries());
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
  testing::ListAndJournal scratch(FiveEntries());
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  const Bytes removed = testing::ReadFileBytes("DBList");
  PosixFileSystem posix;
  const CommandLine line = ReadCommandLine({"--undo", "--yes"});
  {
    testing::CapturedOutput err(STDERR_FILENO);
    EXPECT_EQ(RunScriptMode(line, NameCharset(NameEncoding::AsciiOnly), posix, {"", "HOME is not set"}), 3);
    EXPECT_EQ(err.Text(), "dbdel: cannot read the journal: HOME is not set\n");
  }
  {
    // A path through a regular file: ENOTDIR, whoever runs the test.
    testing::CapturedOutput err(STDERR_FILENO);
    EXPECT_EQ(RunScriptMode(line, NameCharset(NameEncoding::AsciiOnly), posix, {"DBList/journal", ""}), 3);
    EXPECT_EQ(err.Text(), "dbdel: cannot open the journal DBList/journal: Not a directory\n");
  }
  EXPECT_EQ(testing::ReadFileBytes("DBList"), removed);

  // A journal that cannot take the undo's line, written before DBList is
  // touched: nothing is written.
  testing::FileDouble files;
  files.FailEvery(testing::FileOp::Append, ENOSPC);
  const Outcome full = Dbdel({"--undo", "--yes"}, files);
  EXPECT_EQ(full.status, 3);
  EXPECT_EQ(full.err,
            "dbdel: cannot undo: the journal could not record the undo: cannot write the journal journal.jsonl: No "
            "space left on device\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), removed);

  // Restored, but its undone line not written: said, status 3, and the
  // history says the undo was cut off; a second undo finds the record back,
  // says so (it writes nothing to DBList), and writes the line.
  files.FailNth(testing::FileOp::Append, kTestJournal, 1, ENOSPC);
  const Outcome undo = Dbdel({"--undo", "--yes"}, files);
  EXPECT_EQ(undo.status, 3);
  EXPECT_EQ(undo.err,
            "dbdel: restored BRAVO (record 2), but the journal could not record it: cannot write the journal "
            "journal.jsonl: No space left on device\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), FiveEntries());
  EXPECT_NE(Dbdel({"--history"}).out.find("\t2\tBRAVO\tundo cut off\n"), std::string::npos);
  const Outcome again = Dbdel({"--undo", "-vy"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "BRAVO (record 2) was restored already\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), FiveEntries());
  EXPECT_NE(Dbdel({"--history"}).out.find("\t2\tBRAVO\tundone\n"), std::string::npos);
  EXPECT_EQ(Dbdel({"--undo", "-y"}).status, 1);
}

// Another program puts another file in DBList's place while the undo runs:
// before its first write (while its line is made durable) or between its
// writes. Nothing more is written, the undo says so, and the journal tells
// the removal not undone.
TEST(Undo, DBListReplacedDuringTheUndoIsNeverAFalseRestored) {
  struct Case {
    const char* what;
    testing::FileOp op;
    std::string path;
  };
  const Case cases[] = {{"while the undo's line is synced", testing::FileOp::Sync, kTestJournal},
                        {"between the writes", testing::FileOp::Sync, "DBList"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ListAndJournal scratch(FiveEntries());
    ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
    testing::FileDouble files;
    Bytes replaced;
    files.FailWhen([&, seen = 0](const testing::FileCallRecord& call) mutable {
      if (call.op != c.op || call.path != c.path || seen++ != 0) return 0;
      testing::WriteFileBytes("copy", testing::ReadFileBytes("DBList"));
      std::filesystem::rename("copy", "DBList");
      replaced = testing::ReadFileBytes("DBList");
      return 0;
    });
    const Outcome undo = Dbdel({"--undo", "--yes", "--verbose"}, files);
    EXPECT_EQ(undo.status, 4);
    EXPECT_EQ(undo.err, "dbdel: DBList was replaced by another program during the undo\n");
    EXPECT_EQ(undo.out, "");
    EXPECT_EQ(testing::ReadFileBytes("DBList"), replaced) << "the new file is left as it is";
    EXPECT_NE(Dbdel({"--history"}).out.find("\t2\tBRAVO\tdone\n"), std::string::npos);
    EXPECT_NE(scratch.Journal().find("\"event\": \"undo_failed\""), std::string::npos);
  }
}

// The journal must be one only its user controls, a regular file, and not
// DBList: otherwise the undo refuses, naming the path and why, and writes
// nothing; --history shows it after one warning. (Another user's journal:
// journal/journal_trust_test.cpp, and with a real second user, the
// end-to-end undo_other_user_test.sh.)
TEST(Undo, AJournalAnotherUserCouldWriteIsRefused) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string journal = kTestJournal;
    std::string message;  // after "dbdel: ", with SCRATCH for the scratch directory's path
  };
  const Case cases[] = {
      {"writable by others", [] { ::chmod(kTestJournal, 0666); }, kTestJournal,
       "cannot trust the journal: journal.jsonl is writable by its group or by others"},
      {"in a folder others can write", [] { ::chmod(".", 0777); }, kTestJournal,
       "cannot trust the journal: SCRATCH is writable by its group or by others"},
      {"a symbolic link",
       [] {
         std::filesystem::rename(kTestJournal, "elsewhere");
         ASSERT_EQ(::symlink("elsewhere", kTestJournal), 0);
       },
       kTestJournal, "journal.jsonl is a symbolic link"},
      {"a FIFO",
       [] {
         std::filesystem::remove(kTestJournal);
         ASSERT_EQ(::mkfifo(kTestJournal, 0600), 0);
       },
       kTestJournal, "journal.jsonl is not a regular file"},
      {"DBList itself", [] {}, "DBList", "DBList is DBList itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    ::chmod(".", 0700);
    testing::WriteFileBytes("DBList", FiveEntries());
    ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
    const Bytes removed = testing::ReadFileBytes("DBList");
    c.make();
    PosixFileSystem files;
    const Outcome undo = Dbdel({"--undo", "--yes"}, files, c.journal);
    std::string message = c.message;
    if (const std::size_t at = message.find("SCRATCH"); at != std::string::npos) {
      message.replace(at, 7, std::filesystem::canonical(".").string());
    }
    EXPECT_EQ(undo.status, 3);
    EXPECT_EQ(undo.err, "dbdel: " + message + "\n");
    EXPECT_EQ(testing::ReadFileBytes("DBList"), removed);
    const Outcome history = Dbdel({"--history"}, files, c.journal);
    if (c.message.starts_with("cannot trust")) {
      EXPECT_EQ(history.status, 0);
      EXPECT_EQ(history.err, "dbdel: the journal may hold lines of another user: " +
                                 message.substr(std::string("cannot trust the journal: ").size()) + "\n");
      EXPECT_NE(history.out.find("\tBRAVO\tdone\n"), std::string::npos);
    }
  }
}

TEST(Undo, WaitsForALockedJournalAndGivesUp) {
  testing::ListAndJournal scratch(testing::DbListOf({"ONLY"}));
  ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
  // An erased list has no DBList to lock: the journal's lock is the undo's.
  testing::LockHolder holder(kTestJournal);
  ASSERT_TRUE(holder.holds());
  const Outcome undo = Dbdel({"--undo", "--yes", "--wait", "0"});
  EXPECT_EQ(undo.status, 4);
  EXPECT_EQ(undo.err, "dbdel: the journal is in use by another program\n");
  EXPECT_FALSE(testing::FileThere("DBList"));
}

// After an undo of an erase, the older removals of that list are taken
// back through the file it made, though it has another inode.
TEST(Undo, AnUndoOfAnEraseContinuesTheChain) {
  const Bytes before = testing::DbListOf({"ONE", "TWO"});
  testing::ListAndJournal scratch(before);
  ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
  // Kept by a second name, the erased file's inode cannot be the new file's.
  ASSERT_EQ(::link("DBList", "kept"), 0);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  ASSERT_FALSE(testing::FileThere("DBList"));
  EXPECT_EQ(Dbdel({"--undo", "-vy"}).out, "restored TWO (record 2)\ncreated DBList\n");
  const Outcome older = Dbdel({"--undo", "-vy"});
  EXPECT_EQ(older.status, 0) << older.err;
  EXPECT_EQ(older.out, "restored ONE (record 1)\n");
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
}

// Undos of an erase at once take back one removal; the others find it
// undone, whichever comes first.
TEST(Undo, UndosOfOneDirectoryAtOnceTakeBackARemovalOnce) {
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    testing::ListAndJournal scratch(testing::DbListOf({"ONLY"}));
    ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::dup2(null, STDOUT_FILENO);
        PosixFileSystem files;
        ::_exit(RunScriptMode(ReadCommandLine({"--undo", "--yes", "--wait", "10"}),
                              NameCharset(NameEncoding::AsciiOnly), files, {kTestJournal, ""}));
      }
      children.push_back(pid);
    }
    std::vector<int> statuses;
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      statuses.push_back(WEXITSTATUS(status));
    }
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 1, 1}));
    std::size_t undone = 0;
    for (std::size_t at = scratch.Journal().find("\"undone\""); at != std::string::npos;
         at = scratch.Journal().find("\"undone\"", at + 1)) {
      ++undone;
    }
    EXPECT_EQ(undone, 1u);
  }
}

// An undo killed after it made its temporary file: the next one finishes
// it and removes the name the journal recorded.
TEST(Undo, AKilledUndosTemporaryNameIsRemovedByTheNext) {
  const Bytes before = testing::DbListOf({"ONLY"});
  testing::ListAndJournal scratch(before);
  ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
  const std::string temporary = "DBList.undo-00112233445566ff";
  scratch.Append(JournalLine(UndoBegunEvent{RemovalOf(1).id, 1, "u", temporary}));
  testing::WriteFileBytes(temporary, before);  // as the killed undo left it
  testing::WriteFileBytes("DBList.undo-notours", Bytes{1});
  EXPECT_NE(Dbdel({"--history"}).out.find("\tONLY\tundo cut off\n"), std::string::npos);
  const Outcome undo = Dbdel({"--undo", "-y"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(testing::ReadFileBytes("DBList"), before);
  EXPECT_FALSE(testing::FileThere(temporary));
  EXPECT_TRUE(testing::FileThere("DBList.undo-notours")) << "only a name the undo makes is removed";
}

// Run as root, the undo of an erase gives the list back its owner and
// group, which the removal's line recorded.
TEST(Undo, AnErasedListComesBackWithItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  testing::ListAndJournal scratch(testing::DbListOf({"ONLY"}));
  ASSERT_EQ(::chown("DBList", 4242, 4343), 0);
  ::chmod("DBList", 0640);
  ASSERT_EQ(Dbdel({"--remove-record", "1", "--yes"}).status, 0);
  EXPECT_EQ(RemovalOf(1).uid, 4242u);
  EXPECT_EQ(RemovalOf(1).gid, 4343u);
  ASSERT_EQ(Dbdel({"--undo", "-y"}).status, 0);
  struct stat st {};
  ASSERT_EQ(::stat("DBList", &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A DBList that is a symbolic link is restored in place through it: the
// link stays a link, and its file gets the entry back.
TEST(Undo, ThroughASymbolicLinkInPlace) {
  testing::TempDir dir;
  const Bytes before = FiveEntries();
  testing::WriteFileBytes("real.db", before);
  ASSERT_EQ(::symlink("real.db", "DBList"), 0);
  ASSERT_EQ(Dbdel({"--remove-record", "2", "--yes"}).status, 0);
  ASSERT_NE(testing::ReadFileBytes("real.db"), before);
  const Outcome undo = Dbdel({"--undo", "-vy"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.out, "restored BRAVO (record 2)\n");
  EXPECT_EQ(testing::ReadFileBytes("real.db"), before);
  struct stat st {};
  ASSERT_EQ(::lstat("DBList", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace dbdel
