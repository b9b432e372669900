// The journal line's JSON reader; see json_reader.h.
#include "text/json_reader.h"

#include <array>
#include <cstring>

#include "text/cp437_glyphs.h"
#include "text/hex_text.h"
#include "text/json_text.h"

namespace dbdel {

namespace {

// The bytes that stand for themselves in a string: printable ASCII but '"'
// and '\'.
constexpr std::array<bool, 256> kPlainByte = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Whether the bytes from at are the start of a UTF-8 character that the
// text's end cuts off.
bool CutUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || text.size() - at >= length) return false;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

std::size_t PlainJsonBytesEnd(std::string_view text, std::size_t at) {
  return JsonPlainRunEnd(text, at, JsonDel::Plain);
}

bool JsonObjectReader::Read(std::string_view line) {
  line_ = line;
  at_ = 0;
  used_ = 0;
  members_.clear();
  cut_off_ = false;
  if (line.size() > kMaxJsonLineBytes) return false;
  // A text with escapes is never longer than its JSON form, so nothing
  // written into the buffer ever moves it while views into it exist.
  if (decoded_.size() < line.size()) decoded_.resize(line.size());
  Blank();
  if (!Object()) return false;
  Blank();
  return at_ == line_.size();
}

void JsonObjectReader::Blank() {
  while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\n' || line_[at_] == '\r')) {
    ++at_;
  }
}

// Whether the line ends here; a fault found there is the line's end.
bool JsonObjectReader::End() {
  if (at_ < line_.size()) return false;
  cut_off_ = true;
  return true;
}

bool JsonObjectReader::Take(char c) {
  if (End() || line_[at_] != c) return false;
  ++at_;
  return true;
}

bool JsonObjectReader::Object() {
  if (!Take('{')) return false;
  Blank();
  if (Take('}')) return true;
  for (;;) {
    if (!Member()) return false;
    Blank();
    if (Take('}')) return true;
    if (!Take(',')) return false;
  }
}

bool JsonObjectReader::Member() {
  if (members_.size() == kMaxJsonMembers) return false;
  JsonMember member;
  Blank();
  if (!String(member.key)) return false;
  const std::string_view key = member.key;
  for (const JsonMember& other : members_) {
    if (other.key.size() == key.size() && (key.empty() || other.key.front() == key.front()) && other.key == key) {
      return false;
    }
  }
  Blank();
  if (!Take(':')) return false;
  Blank();
  if (End()) return false;
  const char c = line_[at_];
  if (c == '"') {
    member.kind = JsonKind::String;
    if (!String(member.text)) return false;
  } else if (c == 't' || c == 'f') {
    member.kind = JsonKind::Boolean;
    member.boolean = c == 't';
    if (!Word(member.boolean ? "true" : "false")) return false;
  } else if (c == 'n') {
    member.kind = JsonKind::Null;
    if (!Word("null")) return false;
  } else {
    member.kind = JsonKind::Integer;
    if (!Integer(member)) return false;
  }
  // Kept only once the comma or the brace after it is there: a line cut
  // short inside a value, or just after one, does not count it.
  const std::size_t value_end = at_;
  Blank();
  const bool closed = !End() && (line_[at_] == ',' || line_[at_] == '}');
  at_ = value_end;
  if (!closed) return false;
  members_.push_back(member);
  return true;
}

bool JsonObjectReader::Word(std::string_view word) {
  const std::string_view rest = line_.substr(at_, word.size());
  if (rest != word) {
    if (rest.size() < word.size() && word.starts_with(rest)) cut_off_ = true;
    return false;
  }
  at_ += word.size();
  return true;
}

bool JsonObjectReader::Integer(JsonMember& member) {
  member.negative = Take('-');
  const std::size_t start = at_;
  std::uint64_t value = 0;
  while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') {
    const auto digit = static_cast<std::uint64_t>(line_[at_] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
    ++at_;
  }
  const std::size_t digits = at_ - start;
  if (digits == 0) {
    End();
    return false;
  }
  if (digits > 1 && line_[start] == '0') return false;
  // A fraction or an exponent is a number this format does not use.
  if (at_ < line_.size() && (line_[at_] == '.' || line_[at_] == 'e' || line_[at_] == 'E')) return false;
  member.magnitude = value;
  return true;
}

bool JsonObjectReader::Hex4(std::uint32_t& code) {
  code = 0;
  for (int i = 0; i < 4; ++i) {
    if (End()) return false;
    const char c = line_[at_++];
    int digit = HexDigitValue(c, HexCase::Lower);
    if (digit < 0) digit = HexDigitValue(c, HexCase::Upper);  // either case, as JSON allows
    if (digit < 0) return false;
    code = code << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// Reads one escape after its backslash into decoded_ at out.
bool JsonObjectReader::Escape(std::size_t& out) {
  if (End()) return false;
  const char c = line_[at_++];
  constexpr std::string_view kNamed = "\"\\/bfnrt";
  constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
  if (const std::size_t named = kNamed.find(c); named != std::string_view::npos) {
    decoded_[out++] = kMeant[named];
    return true;
  }
  std::uint32_t code = 0;
  if (c != 'u' || !Hex4(code)) return false;
  if (code >= 0xD800 && code <= 0xDBFF) {
    // A high surrogate is only the first half of a pair.
    std::uint32_t low = 0;
    if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code >= 0xDC00 && code <= 0xDFFF) {
    if (code < kByteEscapeBase + 0x80 || code > kByteEscapeBase + 0xFF) return false;
    decoded_[out++] = static_cast<char>(code - kByteEscapeBase);
    return true;
  }
  std::string utf8;
  AppendUtf8(static_cast<char32_t>(code), utf8);
  std::memcpy(decoded_.data() + out, utf8.data(), utf8.size());
  out += utf8.size();
  return true;
}

bool JsonObjectReader::String(std::string_view& text) {
  if (!Take('"')) return false;
  const std::size_t start = at_;
  at_ = PlainJsonBytesEnd(line_, at_);
  // Without escapes the text is the line's own bytes.
  while (at_ < line_.size()) {
    const auto byte = static_cast<std::uint8_t>(line_[at_]);
    if (kPlainByte[byte]) {
      ++at_;
      continue;
    }
    if (byte == '"') {
      text = line_.substr(start, at_ - start);
      ++at_;
      return true;
    }
    if (byte == '\\') break;
    if (byte < 0x20) return false;
    if (byte < 0x80) {
      ++at_;
    } else if (const std::size_t length = Utf8CharLength(line_, at_); length != 0) {
      at_ += length;
    } else {
      cut_off_ = CutUtf8(line_, at_);
      return false;
    }
  }
  if (End()) return false;
  // With escapes it is built in the buffer.
  const std::size_t begin = used_;
  std::size_t out = used_;
  std::memcpy(decoded_.data() + out, line_.data() + start, at_ - start);
  out += at_ - start;
  while (at_ < line_.size()) {
    const auto byte = static_cast<std::uint8_t>(line_[at_]);
    if (byte == '"') {
      ++at_;
      used_ = out;
      text = std::string_view(decoded_).substr(begin, out - begin);
      return true;
    }
    if (byte == '\\') {
      ++at_;
      if (!Escape(out)) return false;
      continue;
    }
    if (byte < 0x20) return false;
    const std::size_t length = byte < 0x80 ? 1 : Utf8CharLength(line_, at_);
    if (length == 0) {
      cut_off_ = CutUtf8(line_, at_);
      return false;
    }
    std::memcpy(decoded_.data() + out, line_.data() + at_, length);
    out += length;
    at_ += length;
  }
  End();
  return false;
}

}  // namespace dbdel
