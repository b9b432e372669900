// What the history shows of a removal, read straight from its line where
// the line is in the writer's exact form (journal_event.h), so that the
// history of a long journal need not read every removal line whole.
//
// SummarizeRemoval takes the line's members in the writer's order and
// spelling only: plain texts (no escape), integers as the writer writes
// them, lower-case hex. The members the history does not show are checked
// as the full reader checks them, so a line it takes is one the full reader
// takes too, with the same values; it gives nothing for any line of
// another form, which the full reader then reads (and may still take). A
// kept list is checked as base64 of the sizes allowed; the removals that
// keep one are those of a list's only entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "journal/journal_event.h"

namespace dbdel {

// The members of a removal the history shows. Views into the line read, or
// into the event summarized.
struct RemovalSummary {
  std::string_view id;
  std::int64_t time = 0;  // UTC, seconds since 1970-01-01
  std::string_view user;
  std::string_view dir;
  std::int32_t record = 0;
  EntryBytes before{};
  bool list_kept = false;

  bool operator==(const RemovalSummary&) const = default;
};

// The summary of a removal's line in the writer's exact form (without its
// line end); nothing for any other line. With the line's glance where the
// caller took it already.
std::optional<RemovalSummary> SummarizeRemoval(std::string_view line);
std::optional<RemovalSummary> SummarizeRemoval(std::string_view line, const JournalLineReader::Glance& glance);
// The same members of an event read whole.
RemovalSummary SummaryOf(const RemovalEvent& removal);

}  // namespace dbdel
