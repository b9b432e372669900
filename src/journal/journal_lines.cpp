// The journal's lines; see journal_lines.h.
#include "journal/journal_lines.h"

#include <cstring>

namespace dbdel {

// Cuts blocks into numbered lines, copying only those whose line end is not in the block they
// start in. Next hands over a line within block_ as a view; otherwise Carry gathers the pieces in
// carried_, and taken_ puts off clearing them until the following Next, because the caller still
// reads them. Feed replaces block_, so bytes not yet taken would be lost.
void JournalLineSplitter::Feed(std::string_view block) { block_ = block; }

bool JournalLineSplitter::Hand(JournalTextLine& line, std::string_view text) {
  line.number = ++number_;
  line.overlong = overlong_ || text.size() > kMaxJournalLineBytes;
  line.text = line.overlong ? std::string_view() : text;
  overlong_ = false;
  return true;
}

void JournalLineSplitter::Carry(std::string_view part) {
  carried_over_ = true;
  if (overlong_) return;
  if (carried_.size() + part.size() <= kMaxJournalLineBytes) {
    carried_.append(part);
  } else {
    // Further pieces of this line are dropped until Hand reports it and resets the flag.
    overlong_ = true;
    carried_.clear();
  }
}

bool JournalLineSplitter::Next(JournalTextLine& line) {
  if (taken_) {
    carried_.clear();
    carried_over_ = false;
    taken_ = false;
  }
  const void* found = block_.empty() ? nullptr : std::memchr(block_.data(), '\n', block_.size());
  if (found != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - block_.data());
    const std::string_view rest = block_.substr(0, length);
    block_.remove_prefix(length + 1);
    if (!carried_over_) return Hand(line, rest);
    Carry(rest);
    taken_ = true;
    return Hand(line, carried_);
  }
  // The block ends inside a line: its start waits for the next block.
  if (!block_.empty()) {
    Carry(block_);
    block_ = {};
  }
  // carried_ itself cannot be tested here, as it is also empty for an overlong line.
  if (finished_ && carried_over_) {
    taken_ = true;
    return Hand(line, carried_);
  }
  return false;
}

}  // namespace dbdel
