// The journal's record of a removal: the removal line as the list core
// plans it, with the time, the user and the data directory's real path;
// its outcome line; and what a journal that cannot be written does in each
// front end's need.
#include "journal/removal_journal.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_event.h"
#include "support/file_double.h"
#include "support/files.h"

namespace dbdel {
namespace {

using testing::Bytes;
using testing::FileOp;

// Takes a RemovalJournal through its order of calls, Removing before the change and then Done or
// Failed, and reads the file back as events. The clock is passed in as a function, so times and
// ids can be foretold. Removing's result says whether the removal may go on: when the journal
// fails it is false under Required and true under GoOn, and failure() tells why in both. An
// outcome is written only for a removal whose line got into the file, and only the first outcome
// counts.
WallTime Christmas() { return {1798175520, 123456789}; }  // 2026-12-25T05:12:00Z

// The plan of removing record 2. The three records differ, so that swapping them in the journal
// would show: before has length 5 in byte 4 and BRAVO from byte 5, while after and header differ
// in their first four bytes. The list is filled only for the only entry, with control bytes that
// must survive being written as text.
PlannedRemoval Planned(bool only_entry) {
  PlannedRemoval p;
  p.record = 2;
  p.before = {0, 0, 0, 0, 5, 'B', 'R', 'A', 'V', 'O', 0, 0, 0, 0, 0};
  p.after = {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0x5A};
  p.header = {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0x5A};
  p.only_entry = only_entry;
  p.identity = {2049, 131077};
  p.permissions = 0640;
  if (only_entry) p.list = std::string(30, '\x01');
  return p;
}

// The journal's events, a line each; a damaged line fails the test.
std::vector<JournalEvent> Events(const std::string& path) {
  std::vector<JournalEvent> events;
  // No file gives no events, the same as an empty journal.
  if (!testing::FileThere(path)) return events;
  const Bytes bytes = testing::ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  JournalLineReader reader;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "a line without its end";
    // The line is passed without its line end.
    std::optional<JournalEvent> event = reader.Read(std::string_view(text).substr(at, end - at));
    EXPECT_TRUE(event) << text.substr(at, end - at);
    if (event) events.push_back(*event);
    at = end + 1;
  }
  return events;
}

TEST(RemovalJournal, WritesTheRemovalAsPlannedThenItsOutcome) {
  for (const bool only : {false, true}) {
    SCOPED_TRACE(only ? "the only entry" : "one of several");
    // A new directory for each pass, since both use the same path and the second would otherwise
    // find the events of the first.
    testing::TempDir dir;
    testing::FileDouble files;
    RemovalJournal journal(files, {"state/journal", ""}, JournalNeed::Required, Christmas);
    ASSERT_TRUE(journal.Removing(Planned(only)));
    EXPECT_EQ(journal.failure(), "");
    journal.Done(only);
    EXPECT_EQ(journal.outcome_failure(), "");

    const std::vector<JournalEvent> events = Events("state/journal");
    ASSERT_EQ(events.size(), 2u);
    const auto& removal = std::get<RemovalEvent>(events[0]);
    // The id keeps the nanoseconds of the clock, while the event's time below is in whole seconds.
    EXPECT_TRUE(removal.id.starts_with("1798175520.123456789-" + std::to_string(::getpid()) + "-"))
        << "the time and the process id, then a counter: " << removal.id;
    EXPECT_EQ(removal.time, 1798175520);
    EXPECT_EQ(removal.user, RealUserName());
    // The plan carries no directory, so the journal has to find it from the working directory. The
    // canonical path has its symbolic links resolved, so the same directory is recorded alike
    // however it was reached.
    EXPECT_EQ(removal.dir, std::filesystem::canonical(".").string());
    EXPECT_EQ(removal.dev, 2049u);
    EXPECT_EQ(removal.ino, 131077u);
    EXPECT_EQ(removal.mode, 0640u);
    EXPECT_EQ(removal.record, 2);
    const PlannedRemoval p = Planned(only);
    EXPECT_TRUE(std::equal(p.before.begin(), p.before.end(), removal.before.begin()));
    EXPECT_TRUE(std::equal(p.after.begin(), p.after.end(), removal.after.begin()));
    EXPECT_TRUE(std::equal(p.header.begin(), p.header.end(), removal.header.begin()));
    EXPECT_EQ(removal.only_entry, only);
    EXPECT_EQ(removal.list, p.list);
    const auto& done = std::get<DoneEvent>(events[1]);
    EXPECT_EQ(done.id, removal.id);
    EXPECT_EQ(done.erased, only);
  }
}

TEST(RemovalJournal, EachRemovalHasItsOwnIdAndOneOutcome) {
  testing::TempDir dir;
  testing::FileDouble files;
  RemovalJournal journal(files, {"journal", ""}, JournalNeed::Required, Christmas);
  ASSERT_TRUE(journal.Removing(Planned(false)));
  journal.Failed("ended by signal 15 before DBList was written");
  journal.Done(false);  // no second outcome
  // The clock gives the same moment and the process is the same, so only the counter at the end
  // can make this id differ from the first.
  ASSERT_TRUE(journal.Removing(Planned(false)));
  const std::vector<JournalEvent> events = Events("journal");
  // The first removal, its failure and the second removal. The Done after Failed added nothing,
  // and the second removal has been given no outcome yet.
  ASSERT_EQ(events.size(), 3u);
  const auto& failed = std::get<FailedEvent>(events[1]);
  EXPECT_EQ(failed.id, EventId(events[0]));
  EXPECT_EQ(failed.reason, "ended by signal 15 before DBList was written");
  EXPECT_NE(EventId(events[2]), EventId(events[0])) << "two removals in one moment";
}

TEST(RemovalJournal, AJournalThatCannotBeWrittenStopsOnlyTheScriptMode) {
  struct Case {
    const char* what;
    JournalPlace place;
    const char* reason;
  };
  const Case cases[] = {
      {"no place", {"", "HOME is not set"}, "HOME is not set"},
      {"a path through a regular file", {"file/journal", ""}, "cannot open the journal file/journal: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const JournalNeed need : {JournalNeed::Required, JournalNeed::GoOn}) {
      testing::TempDir dir;
      testing::WriteFileBytes("file", Bytes{'x'});
      testing::FileDouble files;
      RemovalJournal journal(files, c.place, need, Christmas);
      // The failure is the same for both needs; only the answer differs, so a front end that goes
      // on can still tell the user why nothing was recorded.
      EXPECT_EQ(journal.Removing(Planned(false)), need == JournalNeed::GoOn);
      EXPECT_EQ(journal.failure(), c.reason);
      journal.Done(false);
      EXPECT_EQ(journal.outcome_failure(), "") << "no outcome for a removal not recorded";
      // The log shows that no append was even tried, neither for the removal nor for the Done
      // after it.
      for (const std::string& call : files.DescribedLog()) EXPECT_FALSE(call.starts_with("append")) << call;
    }
  }
}

// A line written but not made durable: where nothing is removed it is
// told failed; where the removal goes on it gets its outcome.
TEST(RemovalJournal, ALineNotMadeDurableIsStillGivenItsEnd) {
  for (const JournalNeed need : {JournalNeed::Required, JournalNeed::GoOn}) {
    testing::TempDir dir;
    testing::FileDouble files;
    // Only the first sync fails, the one after the removal's line. The line is in the file by
    // then, and the sync of the outcome's line works.
    files.FailNth(FileOp::Sync, "journal", 0, EIO);
    RemovalJournal journal(files, {"journal", ""}, need, Christmas);
    EXPECT_EQ(journal.Removing(Planned(false)), need == JournalNeed::GoOn);
    EXPECT_EQ(journal.failure(), "cannot sync the journal journal: Input/output error");
    // Under Required, Removing has already written the failed event itself, because its caller
    // will not go on to remove anything. Under GoOn the removal takes place, so the caller still
    // owes the outcome.
    if (need == JournalNeed::GoOn) journal.Done(false);
    const std::vector<JournalEvent> events = Events("journal");
    ASSERT_EQ(events.size(), 2u);
    if (need == JournalNeed::Required) {
      EXPECT_EQ(std::get<FailedEvent>(events[1]).reason, "the removal's line could not be made durable");
    } else {
      EXPECT_FALSE(std::get<DoneEvent>(events[1]).erased);
    }
  }
}

TEST(RealUserName, IsThePasswdEntrysName) {
  const passwd* entry = ::getpwuid(::getuid());
  // getuid gives the real user id, so a program run with another user's rights still names the one
  // who started it. An id without a passwd entry is written as its number.
  EXPECT_EQ(RealUserName(), entry != nullptr ? std::string(entry->pw_name) : std::to_string(::getuid()));
}

}  // namespace
}  // namespace dbdel
