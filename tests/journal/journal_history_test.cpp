// The history: the removals of one directory or all, newest first, each
// shown as it is reached from the end, with its outcome; damaged lines
// counted, their warnings capped; the lines and the JSON written.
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

struct Read {
  std::vector<HistoryEntry> entries;  // newest first
  DamagedLines damaged;
};

Read ReadHistory(const std::string& text, const std::string& dir, bool all, std::size_t block = 4096) {
  Read read;
  HistoryReader reader(dir, all, [&read](const HistoryEntry& entry) { read.entries.push_back(entry); });
  read.damaged = testing::FeedFromEnd(reader, text, block);
  return read;
}

std::vector<std::string> Summary(const Read& read) {
  std::vector<std::string> words;
  for (const HistoryEntry& e : read.entries) {
    words.push_back(e.id + " " + std::string(OutcomeText(e.outcome)) + (e.list_kept ? " kept" : ""));
  }
  return words;
}

std::string Output(const Read& read, const HistoryFormat& format) {
  HistoryText text(format);
  std::string out;
  for (const HistoryEntry& entry : read.entries) text.Append(out, entry);
  text.End(out);
  return out;
}

TEST(JournalHistoryTest, RemovalsNewestFirstWithTheirOutcomes) {
  const std::string text = EveryOutcome();
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    const Read one = ReadHistory(text, "/a", false, block);
    EXPECT_EQ(Summary(one), (std::vector<std::string>{"r5 cut off", "r4 undone", "r3 failed", "r1 done"}));
    EXPECT_EQ(one.damaged.numbers, (std::vector<std::int64_t>{13, 4}));  // from the start, the newest first
    const Read all = ReadHistory(text, "", true, block);
    EXPECT_EQ(Summary(all),
              (std::vector<std::string>{"r5 cut off", "r4 undone", "r3 failed", "r2 erased kept", "r1 done"}));
    EXPECT_EQ(all.damaged.numbers, (std::vector<std::int64_t>{13, 4}));
    EXPECT_EQ(all.damaged.count, 2);
  }
  EXPECT_TRUE(ReadHistory(text, "/a/", false).entries.empty());  // matched by the whole path
  EXPECT_TRUE(ReadHistory("", "/a", false).entries.empty());
  // A directory whose text has escapes is read whole, never by a glance.
  const std::string odd_dir = "/a\"b\x01";
  const Read odd =
      ReadHistory(JournalOf({SampleRemoval("q1", odd_dir, 2), SampleRemoval("q2", "/a", 3)}), odd_dir, false);
  EXPECT_EQ(Summary(odd), (std::vector<std::string>{"q1 cut off"}));
}

TEST(JournalHistoryTest, EachRemovalIsShownAsSoonAsItIsReached) {
  const std::string older = JournalOf({SampleRemoval("r1", "/a", 2), DoneEvent{"r1", false}});
  const std::string newer = JournalOf({SampleRemoval("r2", "/a", 3), DoneEvent{"r2", true}});
  std::vector<std::string> shown;
  HistoryReader reader("/a", false, [&shown](const HistoryEntry& entry) { shown.push_back(entry.id); });
  reader.Feed(newer);
  EXPECT_TRUE(shown.empty()) << "r2's line may start in the block before";
  reader.Feed(older);
  EXPECT_EQ(shown, (std::vector<std::string>{"r2"}));
  reader.Finish();
  EXPECT_EQ(shown, (std::vector<std::string>{"r2", "r1"}));
}

TEST(JournalHistoryTest, TheWarningsStopAfterTen) {
  DamagedLines damaged;
  for (std::int64_t line = 1; line <= 12; ++line) damaged.Add(line * 2);
  const std::vector<std::string> warnings = DamagedLineWarnings(damaged, false);
  ASSERT_EQ(warnings.size(), 11u);
  EXPECT_EQ(warnings[0], "the journal's line 2 is damaged and was skipped");
  EXPECT_EQ(warnings[9], "the journal's line 20 is damaged and was skipped");
  EXPECT_EQ(warnings[10], "\u2026 and 2 more damaged lines");
  DamagedLines few;
  few.Add(3);
  EXPECT_EQ(DamagedLineWarnings(few, true),
            (std::vector<std::string>{"the journal's line 3 from its end is damaged and was skipped"}));
  for (int i = 0; i < 10; ++i) few.Add(4);
  EXPECT_EQ(DamagedLineWarnings(few, true).back(), "\u2026 and 1 more damaged line");
  EXPECT_TRUE(DamagedLineWarnings(DamagedLines{}, false).empty());
}

TEST(JournalHistoryTest, TheLines) {
  RemovalEvent odd = SampleRemoval("r9", "/x\ty\x1b[2J", 7);
  odd.user = "\x1b]0;owned\x07";
  odd.before[4] = 3;
  odd.before[5] = 0x01;
  odd.before[6] = 0xE9;
  odd.before[7] = 'Z';
  const Read history = ReadHistory(JournalOf({SampleRemoval("r1", "/a", 2), DoneEvent{"r1", true}, odd}), "", true);
  HistoryFormat format;
  EXPECT_EQ(Output(history, format),
            "2026-12-25 05:12:00\t?]0;owned?\t7\t\u263a\u0398Z\tcut off\n"
            "2026-12-25 05:12:00\talice\t2\tNAME2\terased\n");
  format.all = true;
  format.charset = NameCharset(NameEncoding::AsciiOnly);
  format.local_time = [](std::int64_t seconds) { return UtcCivilTime(seconds + 3600); };
  EXPECT_EQ(Output(history, format),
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
  const Read history = ReadHistory(JournalOf({SampleRemoval("r1", "/a", 2), odd}), "", true);
  HistoryFormat format;
  format.json = true;
  EXPECT_EQ(Output(history, format),
            "[\n"
            "  {\"id\": \"r\\\"9\", \"time\": \"2026-12-25T05:12:00Z\", \"user\": \"\\u001b\", \"dir\": "
            "\"/caf\\udce9\", \"record\": 7, \"name\": \"\\\"\u263a\", \"bytes\": \"2201\", \"outcome\": \"cut off\", "
            "\"list_kept\": true},\n"
            "  {\"id\": \"r1\", \"time\": \"2026-12-25T05:12:00Z\", \"user\": \"alice\", \"dir\": \"/a\", \"record\": "
            "2, \"name\": \"NAME2\", \"bytes\": \"4e414d4532\", \"outcome\": \"cut off\", \"list_kept\": false}\n"
            "]\n");
  EXPECT_EQ(Output(Read{}, format), "[]\n");
  EXPECT_EQ(Output(Read{}, HistoryFormat{}), "");
}

}  // namespace
}  // namespace dbdel
