// A journal line read member by member in the writer's own spelling, for
// the fast paths that glance at a line or summarise it without the full
// JSON reader: each step either finds what the writer writes at the
// cursor, and moves past it, or fails. A line in any other form is left to
// the full reader.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/json_reader.h"
#include "text/json_text.h"
#include "text/literal_text.h"

namespace dbdel {

class WriterForm {
 public:
  WriterForm(std::string_view line, std::size_t at) : line_(line), at_(at) {}

  // Of a literal, compared in place (text/literal_text.h).
  template <std::size_t N>
  bool Expect(const char (&text)[N]) {
    if (!LiteralAt(line_, at_, text)) return false;
    at_ += N - 1;
    return true;
  }
  // A non-negative integer as std::to_string writes it, at most most.
  bool Number(std::uint64_t most, std::uint64_t& value) {
    const char* begin = line_.data() + at_;
    const char* end = line_.data() + line_.size();
    if (begin == end || *begin < '0' || *begin > '9' ||
        (*begin == '0' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')) {
      return false;
    }
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || value > most) return false;
    at_ += static_cast<std::size_t>(ptr - begin);
    return true;
  }
  // A string's text up to its closing '"', which must hold no escape: only
  // the members whose values are of a few ASCII characters are read so.
  bool Text(std::size_t size, std::string_view& text) {
    if (line_.size() - at_ < size + 1 || line_[at_ + size] != '"') return false;
    text = line_.substr(at_, size);
    at_ += size + 1;
    return true;
  }
  // The rest of a string up to its '"'.
  bool Rest(std::string_view& text) {
    const std::size_t end = line_.find('"', at_);
    if (end == std::string_view::npos) return false;
    text = line_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }
  // A string's plain text up to its closing '"', which stays ahead: fails
  // where an escape, a control character, a byte outside well-formed UTF-8
  // or the line's end comes first.
  bool PlainText(std::string_view& text) {
    for (std::size_t end = PlainJsonBytesEnd(line_, at_); end < line_.size();) {
      const auto c = static_cast<unsigned char>(line_[end]);
      if (c == '"') {
        text = line_.substr(at_, end - at_);
        at_ = end;
        return true;
      }
      if (c < 0x80) return false;  // an escape or a control character
      // Well-formed UTF-8, as the JSON reader takes it.
      const std::size_t length = Utf8CharLength(line_, end);
      if (length == 0) return false;
      end = PlainJsonBytesEnd(line_, end + length);
    }
    return false;
  }
  // Whether the cursor is N - 1 bytes before the line's end and those bytes
  // are the literal.
  template <std::size_t N>
  bool EndsWith(const char (&text)[N]) {
    return line_.size() - at_ == N - 1 && Expect(text);
  }
  bool AtEnd() const { return at_ == line_.size(); }

 private:
  std::string_view line_;
  std::size_t at_;
};

}  // namespace dbdel
