// A removal line's summary against the full reader: over lines in the
// writer's form and lines just off it, the summary is given only for lines
// of the writer's exact form, and then says what the full reader reads.
#include "journal/removal_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_samples.h"

namespace dbdel {
namespace {

using testing::SampleRemoval;

// The writer's line of removal, without its line end.
std::string LineOf(const RemovalEvent& removal) {
  std::string line = JournalLine(removal);
  line.pop_back();
  return line;
}

// line with its first `from` put as `to`.
std::string With(std::string line, const std::string& from, const std::string& to) {
  const std::size_t at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) line.replace(at, from.size(), to);
  return line;
}

struct Case {
  std::string line;
  bool summarized;  // of the writer's exact form
  bool whole;       // the full reader takes it
};

std::vector<Case> Cases() {
  const RemovalEvent plain = SampleRemoval("r1", "/srv/app", 3);
  RemovalEvent owned = plain;
  owned.uid = 4294967295U;
  owned.gid = 0;
  RemovalEvent grouped = plain;
  grouped.gid = 100;
  RemovalEvent kept = plain;
  kept.only_entry = true;
  kept.list = std::string(31, '\x5A');
  RemovalEvent far = SampleRemoval("20261225T051200.000000000-77-1", "/srv/data d\xC3\xA9j\xC3\xA0", 2147483647);
  far.user = "zo\xC3\xAB";
  far.dev = UINT64_MAX;
  far.ino = 0;
  far.mode = 07777;
  far.time = 253402300799;  // 9999-12-31T23:59:59Z
  far.before[4] = 200;      // above 10: all ten name bytes
  RemovalEvent escaped = plain;
  escaped.user = "a\tb";
  RemovalEvent bytes_dir = plain;
  bytes_dir.dir = "/srv/\xFF";

  const std::string line = LineOf(plain);
  const std::string kept_line = LineOf(kept);
  return {
      {line, true, true},
      {LineOf(owned), true, true},
      {LineOf(grouped), true, true},
      {kept_line, true, true},
      {LineOf(far), true, true},
      // Other forms the full reader takes.
      {LineOf(escaped), false, true},
      {LineOf(bytes_dir), false, true},
      {line + " ", false, true},
      {With(line, "\"dev\": 2049, \"ino\": 131077", "\"ino\": 131077, \"dev\": 2049"), false, true},
      {With(line, "\"mode\": \"0644\", ", "\"mode\": \"0644\", \"extra\": 1, "), false, true},
      {With(line, "\"record\": 3", "\"record\":3"), false, true},
      {With(With(line, "\"mode\": \"0644\", ", "\"mode\": \"0644\", \"gid\": 1, "), "\"record\"",
            "\"uid\": 2, \"record\""),
       false, true},
      // Lines the full reader refuses, however close to the writer's form.
      {line.substr(0, line.size() - 1), false, false},
      {line + "x", false, false},
      {With(line, "\"time\": \"2026-12-25T05:12:00Z\"", "\"time\": \"2026-13-25T05:12:00Z\""), false, false},
      {With(line, "\"dev\": 2049", "\"dev\": 18446744073709551616"), false, false},
      {With(line, "\"mode\": \"0644\"", "\"mode\": \"0648\""), false, false},
      {With(line, "\"mode\": \"0644\"", "\"mode\": \"644\""), false, false},
      {With(line, "\"mode\": \"0644\", ", "\"mode\": \"0644\", \"uid\": 4294967296, "), false, false},
      {With(line, "\"record\": 3", "\"record\": 0"), false, false},
      {With(line, "\"record\": 3", "\"record\": 2147483648"), false, false},
      {With(line, "\"record\": 3", "\"record\": 03"), false, false},
      {With(line, "\"before\": \"00", "\"before\": \"0A"), false, false},
      {With(line, "\"after\": \"ff", "\"after\": \"fg"), false, false},
      {With(line, "\"header\": \"ff", "\"header\": \"f"), false, false},
      {With(line, "\"only_entry\": false", "\"only_entry\": 0"), false, false},
      {With(line, "\"list\": null", "\"list\": \"" + kept.list.value() + "\""), false, false},
      {With(kept_line, "\"only_entry\": true", "\"only_entry\": false"), false, false},
      {With(kept_line, "\"list\": \"", "\"list\": \"A"), false, false},
      {With(kept_line, "\"list\": \"Wlpa", "\"list\": \"Wl*a"), false, false},
      {With(kept_line, "\"list\": \"Wlpa", "\"list\": \"Wlp="), false, false},
      {With(kept_line, "\"list\": \"Wlpa", "\"list\": \"Wlp\\u0061"), false, true},
      // 17 bytes with one '='; 14, one short of a header record; padding bits left set.
      {With(kept_line, kept_line.substr(kept_line.find("\"list\": ")), "\"list\": \"WlpaWlpaWlpaWlpaWlpaWlo=\"}"), true,
       true},
      {With(kept_line, kept_line.substr(kept_line.find("\"list\": ")), "\"list\": \"WlpaWlpaWlpaWlpaWlo=\"}"), false,
       false},
      {With(kept_line, kept_line.substr(kept_line.find("\"list\": ")), "\"list\": \"WlpaWlpaWlpaWlpaWlpaWh==\"}"),
       false, false},
  };
}

TEST(RemovalSummaryTest, GivesWhatTheFullReaderReadsOrNothing) {
  JournalLineReader reader;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.line);
    const std::optional<JournalEvent> event = reader.Read(c.line);
    const auto* removal = event ? std::get_if<RemovalEvent>(&*event) : nullptr;
    EXPECT_EQ(removal != nullptr, c.whole);
    const std::optional<RemovalSummary> summary = SummarizeRemoval(c.line);
    EXPECT_EQ(summary.has_value(), c.summarized);
    if (summary && removal != nullptr) {
      EXPECT_EQ(*summary, SummaryOf(*removal));
    }
  }
}

TEST(RemovalSummaryTest, TakesTheShownMembers) {
  RemovalEvent kept = SampleRemoval("r9", "/srv/app", 12);
  kept.only_entry = true;
  kept.list = std::string(15, '\0');
  const std::optional<RemovalSummary> summary = SummarizeRemoval(LineOf(kept));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->id, "r9");
  EXPECT_EQ(summary->time, 1798175520);
  EXPECT_EQ(summary->user, "alice");
  EXPECT_EQ(summary->dir, "/srv/app");
  EXPECT_EQ(summary->record, 12);
  EXPECT_EQ(DatabaseEntry{summary->before}.DatabaseName(), "NAME12");
  EXPECT_TRUE(summary->list_kept);
}

}  // namespace
}  // namespace dbdel
