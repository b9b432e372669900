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

// A removal line cut short just after one of its members and its comma.
std::string CutAfter(const RemovalEvent& e, const std::string& member) {
  const std::string line = JournalLine(e);
  // The cut falls at the first comma and space after the member's name, so its value must not hold
  // that pair. The comma stays and the space goes: cut after "dir", the line ends in "/a", and a
  // line end, with the directory readable and the later members lost.
  const std::size_t at = line.find(", ", line.find("\"" + member + "\": "));
  return line.substr(0, at + 1) + "\n";
}

// The choice as "chosen ID OUTCOME", "nothing" or "damaged LINE".
std::string Choose(const std::string& journal, std::optional<std::int32_t> record = std::nullopt) {
  UndoChooser chooser("/a", record);
  // Blocks of 5 bytes split nearly any line, so each case also checks that lines are put together
  // again.
  for (std::size_t at = 0; at < journal.size(); at += 5) chooser.Feed(std::string_view(journal).substr(at, 5));
  const UndoChoice choice = chooser.Finish();
  switch (choice.kind) {
    case UndoChoiceKind::Chosen:
      return "chosen " + choice.removal.id + " " + std::string(OutcomeText(choice.outcome)) + " " +
             std::to_string(choice.line);
    case UndoChoiceKind::Nothing: return "nothing";
    case UndoChoiceKind::Damaged: return "damaged " + std::to_string(choice.line);
  }
  return "";
}

TEST(UndoChoiceTest, TheNewestRemovalLeftToTakeBack) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent r2 = SampleRemoval("r2", "/a", 3);
  const RemovalEvent other = SampleRemoval("o1", "/b", 2);
  struct Case {
    std::string journal;
    std::string choice;
  };
  // An undone or failed removal is passed over and the one before it is tried. With several
  // outcomes the last one counts, so a failure followed by done leaves r1 to be taken back. An
  // erased removal can be chosen too.
  const Case cases[] = {
      {"", "nothing"},
      {Line(r1) + Line(DoneEvent{"r1", false}), "chosen r1 done 1"},
      {Line(r1) + Line(DoneEvent{"r1", true}), "chosen r1 erased 1"},
      {Line(r1), "chosen r1 cut off 1"},
      {Line(r1) + Line(r2), "chosen r2 cut off 2"},
      {Line(r1) + Line(r2) + Line(UndoEvent{"r2", 1, "u"}), "chosen r1 cut off 1"},
      {Line(r1) + Line(r2) + Line(UndoEvent{"r2", 1, "u"}) + Line(UndoEvent{"r1", 1, "u"}), "nothing"},
      {Line(r1) + Line(r2) + Line(FailedEvent{"r2", "EIO"}), "chosen r1 cut off 1"},
      {Line(r1) + Line(FailedEvent{"r1", "EIO"}) + Line(DoneEvent{"r1", false}), "chosen r1 done 1"},  // the last
      {Line(r1) + Line(other), "chosen r1 cut off 1"},
      {Line(other), "nothing"},
      {Line(r1) + Line(SampleRemoval("r3", "/a/", 2)), "chosen r1 cut off 1"},  // the whole path must match
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.journal), c.choice) << c.journal;
}

TEST(UndoChoiceTest, ADamagedLineThatMayBeTheNewestRemovalStopsIt) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent mine = SampleRemoval("r2", "/a", 3);
  const RemovalEvent other = SampleRemoval("o1", "/b", 2);
  const std::string one = Line(r1);
  struct Case {
    std::string journal;
    std::string choice;
  };
  const Case cases[] = {
      {one + CutAfter(mine, "event"), "damaged 2"},  // cut before its dir
      {one + CutAfter(mine, "user"), "damaged 2"},
      {one + CutAfter(mine, "dir"), "damaged 2"},             // this directory's
      {one + CutAfter(other, "dir"), "chosen r1 cut off 1"},  // another directory's
      {one + "garbage\n", "damaged 2"},
      {one + std::string(4, '\0') + "\n", "damaged 2"},
      {one + "\n \t\n", "chosen r1 cut off 1"},  // blank lines hold no event
      {one + "{\"event\": \"done\", \"id\": \"r1\", \"erased\": tr\n", "chosen r1 cut off 1"},
      {one + "{\"event\": \"undo\", \"id\": \"r1\", \n", "chosen r1 cut off 1"},
      {one + "{\"event\": \"remova\", \"id\": \"r2\", \n", "damaged 2"},  // an event of another name may be one
      {one + CutAfter(mine, "dir") + Line(SampleRemoval("r3", "/a", 4)), "chosen r3 cut off 3"},  // older
      {CutAfter(mine, "dir") + Line(UndoEvent{"r2", 1, "u"}), "damaged 1"},
      {one + Line(UndoEvent{"r1", 1, "u"}) + "garbage", "damaged 3"},
      {one + std::string(kMaxJournalLineBytes + 1, '{') + "\n", "damaged 2"},
  };
  // The journal is shortened in the message because the overlong case would otherwise print more
  // than kMaxJournalLineBytes characters.
  for (const Case& c : cases) EXPECT_EQ(Choose(c.journal), c.choice) << c.journal.substr(0, 400);
}

TEST(UndoChoiceTest, OfOneRecord) {
  const RemovalEvent r1 = SampleRemoval("r1", "/a", 2);
  const RemovalEvent r2 = SampleRemoval("r2", "/a", 3);
  const std::string both = Line(r1) + Line(r2);
  EXPECT_EQ(Choose(both, 2), "chosen r1 cut off 1");
  EXPECT_EQ(Choose(both, 3), "chosen r2 cut off 2");
  EXPECT_EQ(Choose(both, 4), "nothing");
  // The cut comes after the record, so the number can still be read: 3 is not the 2 asked for, and
  // the line is passed over. With 2 in its place it may be the newest removal and stops the
  // choice.
  EXPECT_EQ(Choose(both + CutAfter(SampleRemoval("r3", "/a", 3), "record"), 2), "chosen r1 cut off 1");
  EXPECT_EQ(Choose(both + CutAfter(SampleRemoval("r3", "/a", 2), "record"), 2), "damaged 3");
  // Here the record is lost with the rest of the line. It was 3, but that can no longer be known,
  // so it has to count as a possible 2.
  EXPECT_EQ(Choose(both + CutAfter(SampleRemoval("r3", "/a", 3), "dir"), 2), "damaged 3");
}

TEST(UndoChoiceTest, TheChosenRemovalKeepsItsList) {
  RemovalEvent r1 = SampleRemoval("r1", "/a", 1);
  r1.only_entry = true;
  r1.list = std::string(45, 'L');
  UndoChooser chooser("/a", std::nullopt);
  chooser.Feed(Line(r1) + Line(DoneEvent{"r1", true}));
  const UndoChoice choice = chooser.Finish();
  ASSERT_EQ(choice.kind, UndoChoiceKind::Chosen);
  EXPECT_EQ(choice.removal.list, r1.list);
  // Comparing the written lines covers what the journal stores of a removal in one step, so a
  // member dropped on the way through the chooser would show.
  EXPECT_EQ(JournalLine(choice.removal), JournalLine(r1));
}

}  // namespace
}  // namespace dbdel
