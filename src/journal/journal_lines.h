// The journal's lines, from its bytes in blocks of any size as the caller
// reads them, numbered from 1. A last line without a line end (one cut
// short) is a line too. A line longer than kMaxJournalLineBytes, the
// longest the line reader takes (text/json_reader.h), is handed over as
// overlong, without its bytes: no line the journal's writer makes is that
// long, and memory stays bounded by it whatever the file holds.
//
// Feed a block, then take lines with Next until it gives none; after the
// last block, Finish, then Next again for the last line. A line's text may
// point into the block fed, so it is good until the next Feed or Next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/json_reader.h"

namespace dbdel {

inline constexpr std::size_t kMaxJournalLineBytes = kMaxJsonLineBytes;

struct JournalTextLine {
  std::int64_t number = 0;  // from 1
  std::string_view text;    // without its line end
  bool overlong = false;    // longer than kMaxJournalLineBytes; text is empty
};

class JournalLineSplitter {
 public:
  // The next block of the file; the one before must have been taken whole.
  void Feed(std::string_view block);
  // No more blocks come.
  void Finish() { finished_ = true; }
  // The next whole line, if the bytes fed so far hold one.
  bool Next(JournalTextLine& line);
  // Hands take each whole line that the bytes fed so far hold.
  template <typename Take>
  void TakeLines(Take&& take) {
    JournalTextLine line;
    while (Next(line)) take(line);
  }

 private:
  bool Hand(JournalTextLine& line, std::string_view text);
  void Carry(std::string_view part);

  std::string_view block_;
  std::string carried_;  // the start of a line that the block before cut
  bool carried_over_ = false;
  bool overlong_ = false;
  bool taken_ = false;  // carried_ was handed over and is to be cleared
  bool finished_ = false;
  std::int64_t number_ = 0;
};

}  // namespace dbdel
