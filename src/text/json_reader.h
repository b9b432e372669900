// A strict reader of one JSON object, the form of each line of the journal
// of removals: RFC 8259 narrowed to what that format uses.
//
// Accepted: one object (whitespace around its tokens) whose values are
// strings, integers, true, false or null. Refused: arrays, objects inside
// the object (so the depth is one), fractions and exponents, integers
// beyond 64 bits, a key given twice, more than kMaxJsonMembers members,
// anything after the object, a line longer than kMaxJsonLineBytes, and in
// strings raw control characters, bytes that are not well-formed UTF-8,
// escapes RFC 8259 does not define, and lone surrogates other than the byte
// escapes \udc80-\udcff of json_text.h, which stand for the byte they name.
// A string's text is its bytes with the escapes resolved, so a string
// written by AppendJsonString reads back as the bytes given to it.
//
// A line that is refused still hands back the members read whole before
// the fault (each value and the comma or brace after it), so that a caller
// can tell what a line cut short was about, and says whether its fault is
// its end: all of it is the start of an object of that form, cut off
// before the object closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel {

inline constexpr std::size_t kMaxJsonMembers = 64;
// The longest line read: 2 MiB, room for the journal's longest (a kept list
// of 1 MiB is 1.4 MB of base64).
inline constexpr std::size_t kMaxJsonLineBytes = 2 << 20;

enum class JsonKind { String, Integer, Boolean, Null };

// Where the run of bytes from at that stand for themselves in a string
// (printable ASCII but '"' and '\\') ends: at the first other byte, or at
// the text's end.
std::size_t PlainJsonBytesEnd(std::string_view text, std::size_t at);

// One member of the object. Its views point into the line or into the
// reader, and stay good until the reader's next Read.
struct JsonMember {
  std::string_view key;
  JsonKind kind = JsonKind::Null;
  std::string_view text;        // String: its bytes
  bool negative = false;        // Integer: its sign
  std::uint64_t magnitude = 0;  // Integer: its absolute value
  bool boolean = false;         // Boolean: its value
};

// Reads lines one at a time, keeping its buffers from one line to the next.
class JsonObjectReader {
 public:
  // Reads line as one object; true when all of it is one object of the
  // accepted form. members() then holds them all, or those read whole
  // before the fault.
  bool Read(std::string_view line);
  const std::vector<JsonMember>& members() const { return members_; }
  // After a Read that refused the line: the line ended before its object
  // closed, with nothing refused before that.
  bool cut_off() const { return cut_off_; }

 private:
  bool Object();
  bool Member();
  bool String(std::string_view& text);
  bool Escape(std::size_t& out);
  bool Hex4(std::uint32_t& code);
  bool Integer(JsonMember& member);
  bool Word(std::string_view word);
  void Blank();
  bool Take(char c);
  bool End();

  std::string_view line_;
  std::size_t at_ = 0;
  std::string decoded_;  // the texts of strings with escapes, sized to the line
  std::size_t used_ = 0;
  std::vector<JsonMember> members_;
  bool cut_off_ = false;
};

}  // namespace dbdel
