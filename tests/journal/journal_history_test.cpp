// The history: the removals of one directory or all, newest first, each
// with its outcome; damaged lines counted; the lines and the JSON written.
#include "journal/journal_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_samples.h"

namespace dbdel {
namespace {

using testing::JournalOf;
using testing::SampleRemoval;

// A journal of every outcome: r1 done, r2 erased (in /b), r3 failed, r4
// undone, r5 cut off, then a damaged line and a last line cut short.
std::string EveryOutcome() {
  RemovalEvent r2 = SampleRemoval("r2", "/b", 5);
  // Only r2 carries a list, so "kept" must appear in its summary and in no other.
  r2.only_entry = true;
  r2.list = std::string(30, 'L');
  std::string text = JournalOf({SampleRemoval("r1", "/a", 2), DoneEvent{"r1", false}, r2});
  text += "not json\n";
  // r4 has two outcomes and the later one, the undo, is the one shown. The last event names an id
  // that no removal has; it is passed over and not counted as damaged.
  text += JournalOf({DoneEvent{"r2", true}, SampleRemoval("r3", "/a", 3), FailedEvent{"r3", "EIO"},
                     SampleRemoval("r4", "/a", 4), DoneEvent{"r4", false}, UndoEvent{"r4", 1798175600, "bob"},
                     SampleRemoval("r5", "/a", 6), DoneEvent{"elsewhere", true}});
  text += "{\"event\": \"removal\", \"id\": \"r6\", \"ti";
  return text;
}

History Read(const std::string& text, const std::string& dir, bool all, std::size_t block = 4096) {
  HistoryReader reader(dir, all);
  // Blocks end wherever they fall, so the reader must hold an unfinished line between calls;
  // Finish is what brings out a last line without its end.
  for (std::size_t at = 0; at < text.size(); at += block) reader.Feed(std::string_view(text).substr(at, block));
  return reader.Finish();
}

std::vector<std::string> Summary(const History& history) {
  std::vector<std::string> words;
  for (const HistoryEntry& e : history.entries) {
    words.push_back(e.id + " " + std::string(OutcomeText(e.outcome)) + (e.list_kept ? " kept" : ""));
  }
  return words;
}

TEST(JournalHistoryTest, RemovalsNewestFirstWithTheirOutcomes) {
  const std::string text = EveryOutcome();
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    const History one = Read(text, "/a", false, block);
    EXPECT_EQ(Summary(one), (std::vector<std::string>{"r5 cut off", "r4 undone", "r3 failed", "r1 done"}));
    // Damaged lines are reported in the same way whether one directory or all are asked for, as a
    // line that cannot be read cannot be tied to a directory.
    EXPECT_EQ(one.damaged_lines, (std::vector<std::int64_t>{4, 13}));
    const History all = Read(text, "", true, block);
    EXPECT_EQ(Summary(all),
              (std::vector<std::string>{"r5 cut off", "r4 undone", "r3 failed", "r2 erased kept", "r1 done"}));
    EXPECT_EQ(all.damaged_lines, (std::vector<std::int64_t>{4, 13}));
  }
  EXPECT_TRUE(Read(text, "/a/", false).entries.empty());  // matched by the whole path
  EXPECT_TRUE(Read("", "/a", false).entries.empty());
}

TEST(JournalHistoryTest, TheLines) {
  RemovalEvent odd = SampleRemoval("r9", "/x\ty\x1b[2J", 7);
  odd.user = "\x1b]0;owned\x07";
  // Byte 4 is the name's length and the name starts at byte 5. The sample wrote NAME7 there, so
  // with the length cut to 3 the leftover "E7" in bytes 8 and 9 must not show.
  odd.before[4] = 3;
  odd.before[5] = 0x01;
  odd.before[6] = 0xE9;
  odd.before[7] = 'Z';
  History history = Read(JournalOf({SampleRemoval("r1", "/a", 2), DoneEvent{"r1", true}, odd}), "", true);
  HistoryFormat format;
  // Control bytes in the user's name become "?", so they cannot reach the terminal. In the
  // record's name the bytes 0x01 and 0xE9 are shown as code page 437 draws them.
  EXPECT_EQ(HistoryOutput(history, format),
            "2026-12-25 05:12:00\t?]0;owned?\t7\t\u263a\u0398Z\tcut off\n"
            "2026-12-25 05:12:00\talice\t2\tNAME2\terased\n");
  format.all = true;
  // Without the character set, the same two bytes become "?" each. The directory is now the first
  // column, and its own tab becomes "?" too, or it would split the row.
  format.charset = false;
  format.local_time = [](std::int64_t seconds) { return UtcCivilTime(seconds + 3600); };
  EXPECT_EQ(HistoryOutput(history, format),
            "/x?y?[2J\t2026-12-25 06:12:00\t?]0;owned?\t7\t??Z\tcut off\n"
            "/a\t2026-12-25 06:12:00\talice\t2\tNAME2\terased\n");
}

TEST(JournalHistoryTest, TheJson) {
  RemovalEvent odd = SampleRemoval("r\"9", "/caf\xe9", 7);
  odd.user = "\x1b";
  odd.before[4] = 2;
  odd.before[5] = '"';
  odd.before[6] = 0x01;
  odd.only_entry = true;
  odd.list = std::string(15, '\0');
  const History history = Read(JournalOf({SampleRemoval("r1", "/a", 2), odd}), "", true);
  HistoryFormat format;
  format.json = true;
  EXPECT_EQ(HistoryOutput(history, format),
            "[\n"
            "  {\"id\": \"r\\\"9\", \"time\": \"2026-12-25T05:12:00Z\", \"user\": \"\\u001b\", \"dir\": "
            "\"/caf\\udce9\", \"record\": 7, \"name\": \"\\\"\u263a\", \"bytes\": \"2201\", \"outcome\": \"cut off\", "
            "\"list_kept\": true},\n"
            "  {\"id\": \"r1\", \"time\": \"2026-12-25T05:12:00Z\", \"user\": \"alice\", \"dir\": \"/a\", \"record\": "
            "2, \"name\": \"NAME2\", \"bytes\": \"4e414d4532\", \"outcome\": \"cut off\", \"list_kept\": false}\n"
            "]\n");
  // With no entries the JSON is still a whole array, so a program can parse it, while the plain
  // form prints nothing.
  EXPECT_EQ(HistoryOutput(History{}, format), "[]\n");
  EXPECT_EQ(HistoryOutput(History{}, HistoryFormat{}), "");
  EXPECT_EQ(DamagedLineWarning(12), "the journal's line 12 is damaged and was skipped");
}

}  // namespace
}  // namespace dbdel
