// The journal's lines, newest first, from its bytes in blocks of any size
// handed over from the file's end back to its start (journal_file.h reads
// it so), numbered from the end: the last line is 1. A last line without a
// line end (one cut short) is a line too. A line longer than
// kMaxJournalLineBytes, the longest the line reader takes
// (text/json_reader.h), is handed over as overlong, without its bytes: no
// line the journal's writer makes is that long, and memory stays bounded by
// it whatever the file holds.
//
// Feed a block, then take lines with Next until it gives none; after the
// block that holds the file's start, Finish, then Next again for the first
// line. A line's text may point into the block fed, so it is good until the
// next Feed or Next. Once the start is reached, count() is the number of
// lines, so a line's number from the start is count() + 1 - number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/json_reader.h"

namespace dbdel {

inline constexpr std::size_t kMaxJournalLineBytes = kMaxJsonLineBytes;

struct JournalTextLine {
  std::int64_t number = 0;  // from the end, from 1
  std::string_view text;    // without its line end
  bool overlong = false;    // longer than kMaxJournalLineBytes; text is empty
};

class JournalLinesFromEnd {
 public:
  // The block just before the one fed before (the first: the file's end);
  // the one before must have been taken whole.
  void Feed(std::string_view block);
  // The file's start was fed.
  void Finish() { finished_ = true; }
  // The next whole line back, if the bytes fed so far hold one.
  bool Next(JournalTextLine& line);
  // The lines handed over so far.
  std::int64_t count() const { return number_; }

 private:
  bool HandOver(JournalTextLine& line, std::string_view text);
  void CarryBefore(std::string_view part);

  std::string_view carried() const { return std::string_view(carried_).substr(carried_at_); }

  std::string_view block_;
  // The end of a line whose start is in a block not yet fed: the bytes from
  // carried_at_ on, so that each part put before them moves them only when
  // the room runs out (a line over many blocks costs no more than its length).
  std::string carried_;
  std::size_t carried_at_ = 0;
  bool open_ = false;  // a line ends where block_ ends and is not yet handed over
  bool overlong_ = false;
  bool taken_ = false;  // carried_ was handed over and is to be cleared
  bool started_ = false;
  bool finished_ = false;
  std::int64_t number_ = 0;
};

}  // namespace dbdel
