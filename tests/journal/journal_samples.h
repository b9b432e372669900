// Removals and journals for the journal's tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "journal/journal_event.h"

namespace dbdel::testing {

// A removal of record in dir: name NAME<record>, header record size 15 with
// byte 14 set, the record deleted onto an empty chain (status -1).
inline RemovalEvent SampleRemoval(std::string id, std::string dir, std::int32_t record) {
  RemovalEvent e;
  e.id = std::move(id);
  e.time = 1798175520;  // 2026-12-25T05:12:00Z
  e.user = "alice";
  e.dir = std::move(dir);
  e.dev = 2049;
  e.ino = 131077;
  e.mode = 0644;
  e.record = record;
  e.header = {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0x5A};
  const std::string name = "NAME" + std::to_string(record);
  e.before[4] = static_cast<std::uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size() && i < 10; ++i) e.before[5 + i] = static_cast<std::uint8_t>(name[i]);
  e.after = e.header;
  return e;
}

// The journal's text of these events, a line each.
inline std::string JournalOf(const std::vector<JournalEvent>& events) {
  std::string text;
  for (const JournalEvent& e : events) text += JournalLine(e);
  return text;
}

// Feeds text to reader from its end back, in blocks of block bytes, as the
// journal is read, until the reader needs no more; then Finish's result.
template <typename Reader>
auto FeedFromEnd(Reader& reader, std::string_view text, std::size_t block) {
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t start = end > block ? end - block : 0;
    if constexpr (std::is_same_v<decltype(reader.Feed(text)), bool>) {
      if (!reader.Feed(text.substr(start, end - start))) break;
    } else {
      reader.Feed(text.substr(start, end - start));
    }
    end = start;
  }
  return reader.Finish();
}

}  // namespace dbdel::testing
