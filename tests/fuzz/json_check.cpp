// Checks of text output; see json_check.h.
#include "fuzz/json_check.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace dbdel::fuzzing {
namespace {

// Decodes one UTF-8 character at text[at]; false when it is not well formed
// (overlong forms, surrogates and values above 10FFFFh included).
bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Reads without a bounds check, so callers must pass at < text.size(); both loops that call this
  // do.
  const std::uint8_t lead = byte(at);
  // The lead byte's top bits give the length: C3h >> 5 is 6, so two bytes. A stray continuation
  // byte (80h to BFh) or F8h and above gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) >> 6) != 2) return false;
    // Each continuation byte adds six bits: C3h A9h starts as 3, then (3 << 6) | 29h gives E9h.
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, the least value that needs that many bytes; C0h 80h decodes to 0, below
  // 80h, and so is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += length;
  return true;
}

// A strict JSON reader that only says whether the text is one value.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  // Whether the whole text is one JSON value; objects counts those in the top array.
  bool Valid(std::size_t& objects) {
    Blank();
    // Only an array passes at the top; a bare object, string or number is refused.
    if (!Peek('[')) return false;
    if (!Array(&objects)) return false;
    Blank();
    return at_ == text_.size();
  }

 private:
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++at_;
    return true;
  }
  void Blank() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool Word(std::string_view w) {
    // at_ never passes the end, so substr cannot throw; near the end it gives a shorter piece,
    // which does not match.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool Value() {
    Blank();
    if (Peek('{')) return Object();
    if (Peek('[')) return Array(nullptr);
    if (Peek('"')) return String();
    if (Peek('t')) return Word("true");
    if (Peek('f')) return Word("false");
    if (Peek('n')) return Word("null");
    // Anything else, the end of the text included, fails here for want of a digit.
    return Number();
  }
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }
  bool Number() {
    Take('-');
    // Nothing may follow a leading zero as a digit: "01" stops before the 1, and the caller then
    // finds neither a comma nor a closing bracket.
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<std::uint8_t>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (at_ >= text_.size()) return false;
        const char e = text_[at_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) return false;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
        continue;
      }
      char32_t cp = 0;
      // Steps over the whole character, so the loop always resumes at a lead byte.
      if (!NextCodePoint(text_, at_, cp)) return false;
    }
    return false;
  }
  bool Object() {
    Take('{');
    Blank();
    // The empty object is settled before the loop, because after a comma a member must follow:
    // {"a":1,} fails in String.
    if (Take('}')) return true;
    for (;;) {
      Blank();
      if (!String()) return false;
      Blank();
      if (!Take(':') || !Value()) return false;
      Blank();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }
  bool Array(std::size_t* objects) {
    Take('[');
    Blank();
    if (Take(']')) return true;
    for (;;) {
      Blank();
      // Counted before it is parsed, so the count means something only when the whole text is
      // valid. Nested arrays pass nullptr: [{"a":{}},[{}],1] counts 1.
      if (objects != nullptr && Peek('{')) ++*objects;
      if (!Value()) return false;
      Blank();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool CheckUtf8Lines(std::string_view text, bool tabs, std::size_t& lines, const char*& fault) {
  lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    // Moves at past the character, which is why the loop has no step of its own.
    if (!NextCodePoint(text, at, cp)) {
      fault = "not UTF-8";
      return false;
    }
    if (cp == '\n') {
      ++lines;
    } else if (cp == '\t' && tabs) {
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      fault = "a control character";
      return false;
    }
  }
  // Without this, "a\nb" would count one line though it holds two.
  if (!text.empty() && text.back() != '\n') {
    fault = "the last line has no end";
    return false;
  }
  return true;
}

bool ValidJsonArray(std::string_view text, std::size_t& objects) {
  // The reader only adds to the count, so it must start from zero.
  objects = 0;
  return JsonReader(text).Valid(objects);
}

}  // namespace dbdel::fuzzing
