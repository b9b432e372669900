// Which removal --undo takes back, and when a damaged line stops it.
#include "journal/undo_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_samples.h"

namespace dbdel {
namespace {

using testing::SampleRemoval;

// Feeds small journals to an UndoChooser for the directory /a and checks what it settles on. Whole
// lines come from JournalLine and damaged ones are cut from whole ones, and the choice is folded
// into a short string so that each case reads as a journal and its answer. The newest removal that
// is neither undone nor failed is chosen, unless a later damaged line might be a newer removal of
// the same directory and record. The number at the end is the line of the removal itself, or of
// the damaged line.
std::string Line(const JournalEvent& event) { return JournalLine(event); }

// A removal line cut short just after one of its members and its comma, as
// an append cut off leaves it.
std::string CutAfter(const RemovalEvent& e, const std::string& member) {
  const std::string line = JournalLine(e);
  // The cut falls at the first comma and space after the member's name, so its value must not hold
  // that pair. The comma stays and the space goes: cut after "dir", the line ends in "/a", and a
  // line end, with the directory readable and the later members lost.
  const std::size_t at = line.find(", ", line.find("\"" + member + "\": "));
  return line.substr(0, at + 1) + "\n";
}

// A removal line whole but damaged: its mode is no octal number.
std::string Spoiled(const RemovalEvent& e) {
  std::string line = JournalLine(e);
  const std::size_t at = line.find("\"mode\": \"0644\"");
  return line.replace(at, 14, "\"mode\": \"0648\"");
}

// The choice as "chosen ID OUTCOME LINE", "nothing" or "damaged LINE", the
// lines numbered from the end.
std::string Choose(const std::string& journal, std::optional<std::int32_t> record = std::nullopt) {
  UndoChooser chooser("/a", record);
  const UndoChoice choice = testing::FeedFromEnd(chooser, journal, 5);
  switch (choice.kind) {
    case UndoChoiceKind::Chosen:
      return "chosen " + choice.removal.id + " " + std::string(OutcomeText(choice.outcome)) + " " +
             std::to_string(choice.line);
    case UndoChoiceKind::Nothing: return "nothing";
    case UndoChoiceKind::Damaged: return "damaged " + std::to_string(choice.line);
  }
  return "";
}

struct Case {
  std::string journal;
  std::string choice;
};

TEST(UndoChoiceTest, TheNewestRemovalLeftToTakeBack) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent r2 = SampleRemoval("r2", "/a", 3);
  const RemovalEvent other = SampleRemoval("o1", "/b", 2);
  const Case cases[] = {
      {"", "nothing"},
      {Line(r1) + Line(DoneEvent{"r1", false}), "chosen r1 done 2"},
      {Line(r1) + Line(DoneEvent{"r1", true}), "chosen r1 erased 2"},
      {Line(r1), "chosen r1 cut off 1"},
      {Line(r1) + Line(r2), "chosen r2 cut off 1"},
      {Line(r1) + Line(r2) + Line(UndoEvent{"r2", 1, "u"}), "chosen r1 cut off 3"},
      {Line(r1) + Line(r2) + Line(UndoEvent{"r2", 1, "u"}) + Line(UndoEvent{"r1", 1, "u"}), "nothing"},
      {Line(r1) + Line(UndoEvent{"r1", 1, "u"}) + Line(DoneEvent{"r1", false}), "nothing"},  // undone stays undone
      {Line(r1) + Line(r2) + Line(FailedEvent{"r2", "EIO"}), "chosen r1 cut off 3"},
      {Line(r1) + Line(FailedEvent{"r1", "EIO"}) + Line(DoneEvent{"r1", false}), "chosen r1 done 3"},  // the last
      {Line(r1) + Line(DoneEvent{"r1", false}) + Line(FailedEvent{"r1", "EIO"}), "nothing"},
      {Line(r1) + Line(other) + Line(DoneEvent{"o1", false}), "chosen r1 cut off 3"},
      {Line(other), "nothing"},
      {Line(r1) + Line(SampleRemoval("r3", "/a/", 2)), "chosen r1 cut off 2"},  // the whole path must match
      // The same id again: the older removal has only the lines before the newer one.
      {Line(r1) + Line(UndoEvent{"r1", 1, "u"}) + Line(r1), "chosen r1 cut off 1"},
      {Line(r1) + Line(r1) + Line(UndoEvent{"r1", 1, "u"}), "chosen r1 cut off 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.journal), c.choice) << c.journal;
}

TEST(UndoChoiceTest, ADamagedLineThatMayBeTheNewestRemovalStopsIt) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent mine = SampleRemoval("r2", "/a", 3);
  const RemovalEvent other = SampleRemoval("o1", "/b", 2);
  const std::string one = Line(r1);
  const Case cases[] = {
      {one + Spoiled(mine), "damaged 1"},  // this directory's
      {one + Spoiled(other), "chosen r1 cut off 2"},
      {one + "{\"event\": \"removal\", \"id\": \"r2\"}\n", "damaged 1"},  // no dir
      {one + "garbage\n", "damaged 1"},
      {one + std::string(4, '\0') + "\n", "damaged 1"},
      {one + "\n \t\n", "chosen r1 cut off 3"},  // blank lines hold no event
      {one + "{\"event\": \"done\", \"id\": \"r1\", \"erased\": 7}\n", "chosen r1 cut off 2"},
      {one + "{\"event\": \"remova\", \"id\": \"r2\"}\n", "damaged 1"},  // an event of another name may be one
      {one + Spoiled(mine) + Line(SampleRemoval("r3", "/a", 4)), "chosen r3 cut off 1"},  // older
      {one + Line(UndoEvent{"r1", 1, "u"}) + "garbage", "damaged 1"},
      {one + std::string(kMaxJournalLineBytes + 1, '{') + "\n", "damaged 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.journal), c.choice) << c.journal.substr(0, 400);
}

// An append cut off never had a write to DBList after it: its line is
// skipped wherever it was cut, and counted for the warnings.
TEST(UndoChoiceTest, ALineCutOffInItsAppendNeverStopsIt) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent mine = SampleRemoval("r2", "/a", 3);
  const std::string one = Line(r1);
  const std::string whole = Line(mine);
  const Case cases[] = {
      {one + CutAfter(mine, "event"), "chosen r1 cut off 2"},  // before its dir
      {one + CutAfter(mine, "dir"), "chosen r1 cut off 2"},
      {one + whole.substr(0, whole.size() - 3), "chosen r1 cut off 2"},  // inside its last value, the end missing
      {one + whole.substr(0, 37) + "\n" + Line(DoneEvent{"r1", false}), "chosen r1 done 3"},  // inside a string
      {one + "{\"event\": \"remova", "chosen r1 cut off 2"},
      {one + whole.substr(0, 50), "chosen r1 cut off 2"},  // inside its time
      {one + "{\"event\": \"done\", \"id\": \"r1\", \"erased\": tr\n", "chosen r1 cut off 2"},
      {one + "{\"event\": \"undo\", \"id\": \"r1\", \n", "chosen r1 cut off 2"},  // the undo never wrote
      {one + "{\"user\": \"caf\xc3", "chosen r1 cut off 2"},                      // inside a character
      {one + "{\"user\": \"\\u00", "chosen r1 cut off 2"},                        // inside an escape
      {CutAfter(mine, "dir") + Line(UndoEvent{"r2", 1, "u"}), "nothing"},
      // Not the start of such an object: damage of another kind.
      {one + "{\"user\": \"caf\xc3x", "damaged 1"},
      {one + "{\"event\": \"removal\", \"id\": \"r2\", ]", "damaged 1"},
      {one + "{\"event\": \"removal\", \"id\": \"r2\", \"record\": 01", "damaged 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.journal), c.choice) << c.journal.substr(0, 400);

  UndoChooser chooser("/a", std::nullopt);
  const UndoChoice choice =
      testing::FeedFromEnd(chooser, one + CutAfter(mine, "user") + "\n" + CutAfter(mine, "id"), 7);
  EXPECT_EQ(choice.skipped.numbers, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(choice.skipped.count, 3);
}

TEST(UndoChoiceTest, OfOneRecord) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent r2 = SampleRemoval("r2", "/a", 3);
  const std::string both = Line(r1) + Line(r2);
  EXPECT_EQ(Choose(both, 2), "chosen r1 cut off 2");
  EXPECT_EQ(Choose(both, 3), "chosen r2 cut off 1");
  EXPECT_EQ(Choose(both, 4), "nothing");
  EXPECT_EQ(Choose(both + Spoiled(SampleRemoval("r3", "/a", 3)), 2), "chosen r1 cut off 3");
  EXPECT_EQ(Choose(both + Spoiled(SampleRemoval("r3", "/a", 2)), 2), "damaged 1");
  EXPECT_EQ(Choose(both + "{\"event\": \"removal\", \"id\": \"r3\", \"dir\": \"/a\"}\n", 2), "damaged 1");
}

TEST(UndoChoiceTest, TheChosenRemovalKeepsItsList) {
  RemovalEvent r1 = SampleRemoval("r1", "/a", 1);
  r1.only_entry = true;
  r1.list = std::string(45, 'L');
  UndoChooser chooser("/a", std::nullopt);
  const UndoChoice choice = testing::FeedFromEnd(chooser, Line(r1) + Line(DoneEvent{"r1", true}), 4096);
  ASSERT_EQ(choice.kind, UndoChoiceKind::Chosen);
  EXPECT_EQ(choice.removal.list, r1.list);
  EXPECT_EQ(JournalLine(choice.removal), JournalLine(r1));
}

// An undo's own lines: begun and not ended leaves the removal to take back
// (with its temporary name, for the next undo to remove); undone or an
// older version's undo line ends it; undo_failed leaves it as it was.
TEST(UndoChoiceTest, AnUndoBegunAndNotEndedIsFinishedByTheNext) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const std::string done = Line(r1) + Line(DoneEvent{"r1", true});
  const std::string begun = Line(UndoBegunEvent{"r1", 1, "u", "DBList.undo-0123456789abcdef"});
  struct Case {
    std::string journal;
    std::string choice;
    std::string temporary;  // where the choice is an undo cut off
  };
  const Case cases[] = {
      {done + begun, "chosen r1 erased 3", "DBList.undo-0123456789abcdef"},  // lines from the end
      {done + Line(UndoBegunEvent{"r1", 1, "u", ""}), "chosen r1 erased 3", ""},
      {done + begun + Line(UndoneEvent{"r1", 1, 2}), "nothing", ""},
      {done + begun + Line(UndoFailedEvent{"r1", "DBList was replaced", "erased"}), "chosen r1 erased 4", ""},
      {done + Line(UndoEvent{"r1", 1, "u"}), "nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal);
    EXPECT_EQ(Choose(c.journal), c.choice);
    UndoChooser chooser("/a", std::nullopt);
    chooser.Feed(c.journal);
    const UndoChoice choice = chooser.Finish();
    EXPECT_EQ(choice.undo_cut_off, c.journal.find("undo_failed") == std::string::npos && c.choice != "nothing" &&
                                       c.journal.find("\"undo\"") != std::string::npos);
    EXPECT_EQ(choice.temporary, c.temporary);
  }
}

// An undo that made an erased list again gave it a new device and inode:
// the older removals of that list are matched through them, and those of
// other lists keep theirs.
TEST(UndoChoiceTest, AnUndoOfAnEraseContinuesTheChain) {
  RemovalEvent first = SampleRemoval("r1", "/a", 2);
  RemovalEvent erase = SampleRemoval("r2", "/a", 3);
  RemovalEvent other = SampleRemoval("r0", "/a", 4);  // of an older list, long gone
  other.ino = 99;
  UndoChooser chooser("/a", std::nullopt);
  chooser.Feed(Line(other) + Line(first) + Line(DoneEvent{"r1", false}) + Line(erase) + Line(DoneEvent{"r2", true}) +
               Line(UndoBegunEvent{"r2", 1, "u", "DBList.undo-0123456789abcdef"}) + Line(UndoneEvent{"r2", 2049, 500}));
  UndoChoice choice = chooser.Finish();
  ASSERT_EQ(choice.kind, UndoChoiceKind::Chosen);
  EXPECT_EQ(choice.removal.id, "r1");
  EXPECT_EQ(choice.removal.dev, 2049u);
  EXPECT_EQ(choice.removal.ino, 500u) << "the file the undo made, not the erased one's number";

  UndoChooser older("/a", 4);
  older.Feed(Line(other) + Line(erase) + Line(DoneEvent{"r2", true}) + Line(UndoneEvent{"r2", 2049, 500}));
  choice = older.Finish();
  ASSERT_EQ(choice.kind, UndoChoiceKind::Chosen);
  EXPECT_EQ(choice.removal.ino, 99u);
}

}  // namespace
}  // namespace dbdel
