// The undo's decision: the writes in place, the list made again, and every
// refusal, from the removal's record and what is on disk.
#include "journal/undo_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_samples.h"

namespace dbdel {
namespace {

using testing::SampleRemoval;

std::string Bytes(const EntryBytes& bytes, std::size_t from, std::size_t to) {
  return std::string(reinterpret_cast<const char*>(bytes.data()) + from, to - from);
}

// DBList as the removal left it: its own file, record N as written, the
// header as the close wrote it.
ListOnDisk AsLeft(const RemovalEvent& e) {
  ListOnDisk disk;
  disk.exists = true;
  disk.dev = e.dev;
  disk.ino = e.ino;
  disk.record = e.after;
  disk.header = e.header;
  (*disk.header)[14] = 0;
  return disk;
}

TEST(UndoPlanTest, InPlaceWhatIsLeftToWrite) {
  const RemovalEvent e = SampleRemoval("r1", "/a", 3);
  const ListWrite name{3, 4, Bytes(e.before, 4, 15)};
  const ListWrite status{3, 0, Bytes(e.before, 0, 4)};
  const ListWrite header{0, 0, Bytes(e.header, 0, 15)};
  EntryBytes half = e.after;
  std::copy(e.before.begin() + 4, e.before.end(), half.begin() + 4);
  // Power cuts tear a write at a sector boundary: a part of it is on disk.
  EntryBytes torn_undo = e.after;
  std::copy(e.before.begin() + 4, e.before.begin() + 9, torn_undo.begin() + 4);
  EntryBytes torn_removal = e.before;
  std::copy(e.after.begin(), e.after.begin() + 4, torn_removal.begin());
  std::copy(e.after.begin() + 10, e.after.end(), torn_removal.begin() + 10);
  EntryBytes torn_status = e.before;
  torn_status[3] = e.after[3];
  EntryBytes header_changed = e.header;
  header_changed[4] = 9;

  struct Case {
    const char* what;
    EntryBytes record;
    EntryBytes header;
    std::vector<ListWrite> writes;
  };
  EntryBytes closed = e.header;
  closed[14] = 0;
  const Case cases[] = {
      {"as the removal left it", e.after, closed, {name, status, header}},
      {"its header as read (no close)", e.after, e.header, {name, status}},
      {"another program's header", e.after, header_changed, {name, status}},
      {"cut short between the undo's writes", half, closed, {status, header}},
      {"cut short after the record", e.before, closed, {header}},
      {"cut short after the header", e.before, e.header, {}},
      {"the undo's first write torn", torn_undo, closed, {name, status, header}},
      {"the removal's second write torn", torn_removal, e.header, {name, status}},
      {"the removal's status torn", torn_status, e.header, {status}},
  };
  for (const Case& c : cases) {
    ListOnDisk disk = AsLeft(e);
    disk.record = c.record;
    disk.header = c.header;
    for (const RemovalOutcome outcome : {RemovalOutcome::Done, RemovalOutcome::CutOff}) {
      const UndoDecision decision = DecideUndo(e, outcome, disk);
      ASSERT_TRUE(std::holds_alternative<UndoPlan>(decision)) << c.what;
      const UndoPlan& plan = std::get<UndoPlan>(decision);
      EXPECT_EQ(plan.writes, c.writes) << c.what;
      EXPECT_FALSE(plan.make_again) << c.what;
      EXPECT_EQ(plan.record, 3);
      EXPECT_EQ(plan.name, "NAME3");
    }
  }
}

TEST(UndoPlanTest, AnErasedListMadeAgain) {
  RemovalEvent e = SampleRemoval("r1", "/a", 1);
  e.only_entry = true;
  e.list = std::string(30, 'L');
  e.mode = 06755;
  ListOnDisk gone;
  for (const RemovalOutcome outcome : {RemovalOutcome::Erased, RemovalOutcome::CutOff}) {
    const UndoDecision decision = DecideUndo(e, outcome, gone);
    ASSERT_TRUE(std::holds_alternative<UndoPlan>(decision));
    const UndoPlan& plan = std::get<UndoPlan>(decision);
    EXPECT_TRUE(plan.make_again);
    EXPECT_EQ(plan.list, *e.list);
    EXPECT_EQ(plan.mode, 0755u);  // no set-ID or sticky bit from a journal line
    EXPECT_TRUE(plan.writes.empty());
  }
  // Cut off with the file still there: it was not erased, so in place.
  EXPECT_TRUE(WantsWholeList(e, RemovalOutcome::CutOff));
  const UndoDecision in_place = DecideUndo(e, RemovalOutcome::CutOff, AsLeft(e));
  ASSERT_TRUE(std::holds_alternative<UndoPlan>(in_place));
  EXPECT_FALSE(std::get<UndoPlan>(in_place).make_again);
  EXPECT_FALSE(std::get<UndoPlan>(in_place).made_already);

  // Made again already, by an undo cut short before its journal line (a new
  // inode, even): only what is left.
  ListOnDisk made = AsLeft(e);
  // The inode no longer matches, so only the equal bytes tell that this is the list made again;
  // the same change without them is refused as a replaced file in the test below.
  made.ino += 1;
  made.bytes = e.list;
  for (const RemovalOutcome outcome : {RemovalOutcome::Erased, RemovalOutcome::CutOff}) {
    EXPECT_TRUE(WantsWholeList(e, outcome));
    const UndoDecision decision = DecideUndo(e, outcome, made);
    ASSERT_TRUE(std::holds_alternative<UndoPlan>(decision));
    const UndoPlan& plan = std::get<UndoPlan>(decision);
    EXPECT_TRUE(plan.made_already);
    EXPECT_FALSE(plan.make_again);
    EXPECT_TRUE(plan.writes.empty());
  }
  // The whole list matters only where the removal may have erased the file: the entry was the only
  // one, and the outcome is not Done, which means the file was kept.
  RemovalEvent not_only = SampleRemoval("r2", "/a", 1);
  EXPECT_FALSE(WantsWholeList(not_only, RemovalOutcome::CutOff));
  EXPECT_FALSE(WantsWholeList(e, RemovalOutcome::Done));
}

TEST(UndoPlanTest, EverythingElseIsRefused) {
  RemovalEvent e = SampleRemoval("r1", "/a", 3);
  RemovalEvent only = e;
  only.only_entry = true;
  only.list = std::string(60, 'L');
  RemovalEvent only_large = e;
  only_large.only_entry = true;

  ListOnDisk replaced = AsLeft(e);
  replaced.ino += 1;
  ListOnDisk other_dev = AsLeft(e);
  other_dev.dev += 1;
  ListOnDisk changed = AsLeft(e);
  (*changed.record)[7] ^= 1;
  ListOnDisk in_use_again = AsLeft(e);
  in_use_again.record = EntryBytes{};
  // In use (status 0) under bytes each of which the removal or the old
  // record had: no write of a removal or an undo leaves that.
  ListOnDisk in_use_mixed = AsLeft(e);
  in_use_mixed.record = e.before;
  (*in_use_mixed.record)[8] = e.after[8];
  ListOnDisk shorter = AsLeft(e);
  shorter.record.reset();
  ListOnDisk tiny = shorter;
  tiny.header.reset();
  const ListOnDisk gone;
  ListOnDisk other_bytes = AsLeft(only);
  other_bytes.bytes = std::string(60, 'M');

  struct Case {
    const RemovalEvent& removal;
    RemovalOutcome outcome;
    ListOnDisk disk;
    UndoRefusal refusal;
  };
  const UndoRefusal kReplaced{"cannot undo: DBList was replaced since the removal", UndoRefusalReason::Changed};
  const UndoRefusal kChanged{"cannot undo: record 3 was changed since the removal", UndoRefusalReason::Changed};
  const UndoRefusal kGone{"cannot undo: DBList is gone", UndoRefusalReason::Changed};
  const UndoRefusal kNew{"cannot undo: a new DBList is there since the removal", UndoRefusalReason::Changed};
  const Case cases[] = {
      {e, RemovalOutcome::Done, replaced, kReplaced},
      {e, RemovalOutcome::Done, other_dev, kReplaced},
      {only, RemovalOutcome::CutOff, replaced, kReplaced},
      {e, RemovalOutcome::Done, changed, kChanged},
      {e, RemovalOutcome::Done, in_use_again, kChanged},
      {e, RemovalOutcome::CutOff, in_use_mixed, kChanged},
      {e, RemovalOutcome::Done, shorter, kChanged},
      {e, RemovalOutcome::CutOff, tiny, kChanged},
      {e, RemovalOutcome::Done, gone, kGone},
      {e, RemovalOutcome::CutOff, gone, kGone},
      {only, RemovalOutcome::Done, gone, kGone},
      {only, RemovalOutcome::Erased, AsLeft(only), kNew},  // even under the same inode number
      {only, RemovalOutcome::Erased, other_bytes, kNew},
      {only, RemovalOutcome::Erased, replaced, kNew},
      {only_large,
       RemovalOutcome::Erased,
       gone,
       {"cannot undo: the erased list was larger than 1 MiB and was not kept", UndoRefusalReason::NotKept}},
      {only_large,
       RemovalOutcome::CutOff,
       gone,
       {"cannot undo: the erased list was larger than 1 MiB and was not kept", UndoRefusalReason::NotKept}},
  };
  for (const Case& c : cases) {
    const UndoDecision decision = DecideUndo(c.removal, c.outcome, c.disk);
    ASSERT_TRUE(std::holds_alternative<UndoRefusal>(decision)) << c.refusal.message;
    EXPECT_EQ(std::get<UndoRefusal>(decision), c.refusal);
  }
  UndoChoice nothing;
  EXPECT_EQ(ChoiceRefusal(nothing, "/srv/app"),
            (UndoRefusal{"nothing to undo in /srv/app", UndoRefusalReason::Nothing}));
  UndoChoice damaged;
  damaged.kind = UndoChoiceKind::Damaged;
  EXPECT_EQ(ChoiceRefusal(damaged, "/srv/app"),
            (UndoRefusal{"cannot undo: the journal's record of it is damaged", UndoRefusalReason::Damaged}));
}

}  // namespace
}  // namespace dbdel
