// The journal's lines: what each event writes, that every line reads back as
// its event, and the damaged lines: each rule broken, and every line cut
// short.
#include "journal/journal_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_samples.h"

namespace dbdel {
namespace {

using namespace std::string_literals;
using testing::SampleRemoval;

// The line the damage tests change piece by piece, so its spacing matters to their searches. It
// has no newline, as the reader is given lines without one; before, after and header are 30 hex
// digits for 15 bytes each, and mode is octal text.
const std::string kRemovalLine =
    "{\"event\": \"removal\", \"id\": \"r1\", \"time\": \"2026-12-25T05:12:00Z\", \"user\": \"alice\", \"dir\": "
    "\"/srv/app\", \"dev\": 2049, \"ino\": 131077, \"mode\": \"0644\", \"record\": 3, \"before\": "
    "\"00000000054e414d45330000000000\", \"after\": \"ffffffff03000000000000000f005a\", \"header\": "
    "\"ffffffff03000000000000000f005a\", \"only_entry\": false, \"list\": null}";

// Uses a fresh reader each time, whose clue is lost; a test that wants the clue keeps its own
// reader.
std::optional<JournalEvent> Read(const std::string& line) {
  JournalLineReader reader;
  return reader.Read(line);
}

TEST(JournalEventTest, WritesEachEventAsOneLine) {
  EXPECT_EQ(JournalLine(SampleRemoval("r1", "/srv/app", 3)), kRemovalLine + "\n");
  EXPECT_EQ(JournalLine(DoneEvent{"r1", true}), "{\"event\": \"done\", \"id\": \"r1\", \"erased\": true}\n");
  EXPECT_EQ(JournalLine(FailedEvent{"r1", "No space left on device"}),
            "{\"event\": \"failed\", \"id\": \"r1\", \"reason\": \"No space left on device\"}\n");
  EXPECT_EQ(JournalLine(UndoEvent{"r1", 1798175521, "bob"}),
            "{\"event\": \"undo\", \"id\": \"r1\", \"time\": \"2026-12-25T05:12:01Z\", \"user\": \"bob\"}\n");
  EXPECT_EQ(JournalLine(UndoBegunEvent{"r1", 1798175521, "bob", ""}),
            "{\"event\": \"undo\", \"id\": \"r1\", \"time\": \"2026-12-25T05:12:01Z\", \"user\": \"bob\", "
            "\"temporary\": null}\n");
  EXPECT_EQ(JournalLine(UndoneEvent{"r1", 2049, 7}),
            "{\"event\": \"undone\", \"id\": \"r1\", \"dev\": 2049, \"ino\": 7}\n");
  EXPECT_EQ(JournalLine(UndoFailedEvent{"r1", "why", "done"}),
            "{\"event\": \"undo_failed\", \"id\": \"r1\", \"reason\": \"why\", \"outcome\": \"done\"}\n");
  RemovalEvent owned = SampleRemoval("r1", "/srv/app", 3);
  owned.uid = 1000;
  owned.gid = 100;
  EXPECT_NE(JournalLine(owned).find("\"mode\": \"0644\", \"uid\": 1000, \"gid\": 100, \"record\": 3"),
            std::string::npos);
  // A removal line without them, as written before they were recorded, reads as before.
  const std::optional<JournalEvent> older = Read(kRemovalLine);
  ASSERT_TRUE(older && std::holds_alternative<RemovalEvent>(*older));
  EXPECT_FALSE(std::get<RemovalEvent>(*older).uid);
  EXPECT_FALSE(std::get<RemovalEvent>(*older).gid);
}

TEST(JournalEventTest, EveryEventReadsBack) {
  RemovalEvent odd = SampleRemoval("1798175520.000000001-77-2", "/srv/caf\xe9/\n\"x\"", 0x7FFFFFFF);
  odd.user = "\x1b[2J\xc3\xa9";
  odd.dev = UINT64_MAX;
  odd.ino = 0;
  odd.mode = 07777;
  odd.only_entry = true;
  odd.list = std::string(15, '\0') + "\xff\x01";
  RemovalEvent plain = SampleRemoval("r", "/", 1);
  plain.time = 0;
  plain.only_entry = true;  // a list over 1 MiB is not kept
  RemovalEvent owned = SampleRemoval("r", "/", 1);
  owned.uid = 0;
  owned.gid = UINT32_MAX;
  const std::vector<JournalEvent> events = {odd,
                                            plain,
                                            owned,
                                            DoneEvent{"r", false},
                                            FailedEvent{"", "\t"},
                                            UndoEvent{"r\xff", 253402300799, ""},
                                            UndoBegunEvent{"r", 0, "u", "DBList.undo-0123456789abcdef"},
                                            UndoBegunEvent{"r", 0, "u", ""},
                                            UndoneEvent{"r", UINT64_MAX, 0},
                                            UndoFailedEvent{"r", "why", "cut off"}};
  for (const JournalEvent& event : events) {
    std::string line = JournalLine(event);
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    const std::optional<JournalEvent> back = Read(line);
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(JournalLine(*back), JournalLine(event)) << line;
    if (const auto* r = std::get_if<RemovalEvent>(&*back)) {
      const auto& given = std::get<RemovalEvent>(event);
      EXPECT_EQ(r->dir, given.dir);
      EXPECT_EQ(r->user, given.user);
      EXPECT_EQ(r->list, given.list);
      EXPECT_EQ(r->uid, given.uid);
      EXPECT_EQ(r->gid, given.gid);
    }
  }
}

TEST(JournalEventTest, TheUndosLinesAndTheOwnerBreakingARuleAreDamaged) {
  const std::string removal = kRemovalLine.substr(0, kRemovalLine.size() - 1);
  for (const std::string& line :
       {removal + ", \"uid\": -1}", removal + ", \"uid\": \"0\"}", removal + ", \"gid\": 4294967296}",
        "{\"event\": \"undo\", \"id\": \"r\", \"time\": \"2026-12-25T05:12:01Z\", "
        "\"user\": \"u\", \"temporary\": 5}"s,
        "{\"event\": \"undone\", \"id\": \"r\", \"dev\": 1}"s,
        "{\"event\": \"undo_failed\", \"id\": \"r\", \"reason\": \"x\", \"outcome\": \"undone\"}"s}) {
    EXPECT_FALSE(Read(line)) << line;
  }
}

TEST(JournalEventTest, ALineBreakingARuleIsDamaged) {
  const std::pair<std::string, std::string> breaks[] = {
      {"\"event\": \"removal\"", "\"event\": \"removed\""},
      {"\"event\": \"removal\", ", ""},
      {"\"id\": \"r1\"", "\"id\": 1"},
      {"2026-12-25T05:12:00Z", "2026-12-25 05:12:00Z"},
      {"2026-12-25T05:12:00Z", "2026-12-25T05:12:00"},
      {"2026-12-25T05:12:00Z", "2026-02-29T05:12:00Z"},
      {"2026-12-25T05:12:00Z", "2026-12-25T24:00:00Z"},
      {"2026-12-25T05:12:00Z", "2026-13-25T05:12:00Z"},
      {"2026-12-25T05:12:00Z", "2026-12-25T05:12:60Z"},
      {"\"user\": \"alice\"", "\"user\": null"},
      {"\"dir\": \"/srv/app\", ", ""},
      {"\"dev\": 2049", "\"dev\": -1"},
      {"\"dev\": 2049", "\"dev\": \"2049\""},
      {"\"ino\": 131077", "\"ino\": 18446744073709551616"},
      {"\"mode\": \"0644\"", "\"mode\": \"644\""},
      {"\"mode\": \"0644\"", "\"mode\": \"0648\""},
      {"\"mode\": \"0644\"", "\"mode\": 420"},
      {"\"record\": 3", "\"record\": 0"},
      {"\"record\": 3", "\"record\": -3"},
      {"\"record\": 3", "\"record\": 2147483648"},
      {"\"record\": 3", "\"record\": 3.0"},
      {"\"before\": \"00000000", "\"before\": \"000000"},
      {"\"after\": \"ffffffff", "\"after\": \"FFFFFFFF"},
      {"\"header\": \"ffffffff03000000000000000f005a\"", "\"header\": \"ffffffff03000000000000000f005a00\""},
      {"\"only_entry\": false", "\"only_entry\": 0"},
      {"\"list\": null", "\"list\": \"AAAAAAAAAAAAAAAAAAAA\""},  // a list where only_entry is false
      {"\"only_entry\": false, \"list\": null",
       "\"only_entry\": true, \"list\": \"AAAAAAAAAAAAAAAAAAA=\""},  // 14 bytes
      {"\"only_entry\": false, \"list\": null", "\"only_entry\": true, \"list\": \"AAAAAAAAAAAAAAAAAAAA=\""},
      {"\"only_entry\": false, \"list\": null", "\"only_entry\": true, \"list\": 0"},
      {"\"list\": null}", "\"list\": null"},
      {"\"list\": null}", "\"list\": null, \"list\": null}"},
  };
  ASSERT_TRUE(Read(kRemovalLine));
  for (const auto& [from, to] : breaks) {
    std::string line = kRemovalLine;
    const std::size_t at = line.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    line.replace(at, from.size(), to);
    EXPECT_FALSE(Read(line)) << line;
  }
  // Fields of other names are passed over; the list's smallest and largest.
  EXPECT_TRUE(Read("{\"event\": \"done\", \"id\": \"x\", \"erased\": false, \"new\": 1}"));
  for (const std::size_t size : {std::size_t{kEntrySize}, kMaxKeptListBytes, kMaxKeptListBytes + 1}) {
    RemovalEvent e = SampleRemoval("r", "/d", 1);
    e.only_entry = true;
    e.list = std::string(size, 'x');
    std::string line = JournalLine(e);
    line.pop_back();
    EXPECT_EQ(Read(line).has_value(), size <= kMaxKeptListBytes) << size;
  }
}

TEST(JournalEventTest, EveryLineCutShortIsDamaged) {
  RemovalEvent with_list = SampleRemoval("r1", "/srv/app", 3);
  with_list.only_entry = true;
  with_list.list = std::string(40, 'L');
  const std::vector<JournalEvent> events = {with_list, DoneEvent{"r1", true}, FailedEvent{"r1", "x"},
                                            UndoEvent{"r1", 5, "u"}};
  JournalLineReader reader;
  for (const JournalEvent& event : events) {
    const std::string line = JournalLine(event);
    // The line counts its newline, so the longest cut has size - 2 characters and lacks the
    // closing brace; one more would be the whole event, which reads. For a 50-byte line the cuts
    // are 0 to 48, and 49 is complete.
    for (std::size_t length = 0; length + 1 < line.size(); ++length) {
      ASSERT_FALSE(reader.Read(line.substr(0, length))) << line.substr(0, length);
    }
  }
}

TEST(JournalEventTest, ADamagedLinesLegibleStart) {
  JournalLineReader reader;
  // The 11 is the length of "record": 3, so the cut falls right after the digit.
  const std::string cut = kRemovalLine.substr(0, kRemovalLine.find("\"record\": 3") + 11);
  EXPECT_FALSE(reader.Read(cut));
  // Clue tells of the line last given to Read, so it is asked for before the next Read.
  DamagedLineClue clue = reader.Clue();
  EXPECT_FALSE(clue.blank);
  EXPECT_EQ(clue.event, "removal");
  EXPECT_EQ(clue.dir, "/srv/app");
  EXPECT_FALSE(clue.record);                // 3 may be the start of 31
  const std::string cut_after = cut + ",";  // the clue's views point into the line
  EXPECT_FALSE(reader.Read(cut_after));
  EXPECT_EQ(reader.Clue().record, 3);
  EXPECT_FALSE(reader.Read(" \t"));
  EXPECT_TRUE(reader.Clue().blank);
  EXPECT_FALSE(reader.Read("{\"event\": \"removal\", \"dir\": 7, \"record\": -2,"));
  clue = reader.Clue();
  EXPECT_FALSE(clue.dir);
  // The clue passes on a number as written, even -2, which no valid removal has; a dir that is not
  // a string counts as absent.
  EXPECT_EQ(clue.record, -2);
}

TEST(JournalEventTest, UtcTimes) {
  const std::pair<std::int64_t, const char*> times[] = {{0, "1970-01-01T00:00:00Z"},
                                                        {1798175520, "2026-12-25T05:12:00Z"},
                                                        {951782400, "2000-02-29T00:00:00Z"},
                                                        {-1, "1969-12-31T23:59:59Z"},
                                                        {253402300799, "9999-12-31T23:59:59Z"},
                                                        {-62167219200, "0000-01-01T00:00:00Z"},
                                                        {1709164800, "2024-02-29T00:00:00Z"}};
  for (const auto& [seconds, text] : times) {
    EXPECT_EQ(UtcTimeText(seconds), text);
    EXPECT_EQ(ReadUtcTime(text), seconds) << text;
  }
  // Years past the four digits are written whole (and never read back).
  EXPECT_EQ(UtcTimeText(253402300800), "10000-01-01T00:00:00Z");
  EXPECT_EQ(UtcTimeText(-62167219201), "-1-12-31T23:59:59Z");
  for (const char* bad : {"2026-12-25T05:12:00z", "2026-12-25T05:12:00+00:00",
                          "2026-12-25t05:12:00Z", "1900-02-29T00:00:00Z",
                          "2026-04-31T00:00:00Z", "2026-00-10T00:00:00Z",
                          "2026-01-00T00:00:00Z", "-026-01-01T00:00:00Z",
                          "2026-1-01T00:00:00Z",  "",
                          "2023-02-29T00:00:00Z", "2026-13-01T00:00:00Z",
                          "2026-12-25T24:00:00Z", "2026-12-25T05:60:00Z",
                          "2026-12-25T05:12:60Z", "2026-12-25 05:12:00Z",
                          "2026/12-25T05:12:00Z", "2026-12-25T05.12:00Z",
                          "2026-12-2:T05:12:00Z", "2026-12-25T05:12:00ZZ"}) {
    EXPECT_FALSE(ReadUtcTime(bad)) << bad;
  }
}

TEST(JournalEventTest, IdsAndNames) {
  EXPECT_EQ(MakeEventId(1798175520, 5, 4242, 1), "1798175520.000000005-4242-1");
  EntryBytes before{};
  before[4] = 12;  // above 10: all 10 name bytes
  for (std::size_t i = 5; i < 15; ++i) before[i] = static_cast<std::uint8_t>('A' + i - 5);
  EXPECT_EQ(DatabaseEntry{before}.DatabaseName(), "ABCDEFGHIJ");
  before[4] = 2;
  EXPECT_EQ(DatabaseEntry{before}.DatabaseName(), "AB");
}

}  // namespace
}  // namespace dbdel
