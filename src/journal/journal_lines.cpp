// The journal's lines from its end; see journal_lines.h.
#include "journal/journal_lines.h"

#include <algorithm>
#include <cstring>

namespace dbdel {

void JournalLinesFromEnd::Feed(std::string_view block) {
  block_ = block;
  if (started_ || block.empty()) return;
  // The file's last byte: a line end closes the last line, and none follows it.
  started_ = true;
  open_ = true;
  if (block_.back() == '\n') block_.remove_suffix(1);
}

bool JournalLinesFromEnd::HandOver(JournalTextLine& line, std::string_view text) {
  line.number = ++number_;
  line.overlong = overlong_ || text.size() > kMaxJournalLineBytes;
  line.text = line.overlong ? std::string_view() : text;
  overlong_ = false;
  return true;
}

// Puts part before what is carried; a line grown too long keeps nothing.
void JournalLinesFromEnd::CarryBefore(std::string_view part) {
  if (overlong_) return;
  const std::size_t held = carried_.size() - carried_at_;
  if (held + part.size() > kMaxJournalLineBytes) {
    overlong_ = true;
    carried_.clear();
    carried_at_ = 0;
    return;
  }
  if (part.size() > carried_at_) {
    // Room before the bytes held: twice what they will be, at most the longest line.
    const std::size_t size = std::min(std::max(2 * (held + part.size()), std::size_t{256}), kMaxJournalLineBytes);
    std::string grown(size, '\0');
    std::memcpy(grown.data() + size - held, carried_.data() + carried_at_, held);
    carried_.swap(grown);
    carried_at_ = size - held;
  }
  carried_at_ -= part.size();
  std::memcpy(carried_.data() + carried_at_, part.data(), part.size());
}

bool JournalLinesFromEnd::Next(JournalTextLine& line) {
  if (taken_) {
    carried_at_ = carried_.size();
    taken_ = false;
  }
  if (!open_) return false;
  const void* found = block_.empty() ? nullptr : ::memrchr(block_.data(), '\n', block_.size());
  if (found != nullptr) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - block_.data());
    const std::string_view rest = block_.substr(at + 1);
    block_ = block_.substr(0, at);
    // The line end found closes the line before it, still open.
    if (carried_at_ == carried_.size() && !overlong_) return HandOver(line, rest);
    CarryBefore(rest);
    taken_ = true;
    return HandOver(line, carried());
  }
  // The block starts inside a line: its end waits for the block before.
  if (!block_.empty()) {
    CarryBefore(block_);
    block_ = {};
  }
  if (!finished_) return false;
  open_ = false;
  taken_ = true;
  return HandOver(line, carried());
}

}  // namespace dbdel
