// The safe text of a database name: how a name of code page 437 bytes is
// written for people and programs, so that it can never put a control
// character, a line break or an escape sequence into the output. In a UTF-8
// locale each byte is its glyph (01h-1Fh and 7Fh as the PC's pictures, 00h
// as a blank); elsewhere bytes 20h-7Eh stand for themselves and every other
// byte is '?'.
#pragma once

#include <string>
#include <string_view>

namespace dbdel {

// Whether names are written as UTF-8 glyphs: an answer given, or one learnt
// (from the locale) the first time a name needs it. Loading the locale costs
// more than listing a short list, and a name of printable ASCII is written
// the same either way, so a run whose names are all plain never loads it.
class NameCharset {
 public:
  // A known answer stands for itself.
  NameCharset(bool utf8) : answer_(utf8 ? Answer::kUtf8 : Answer::kOther) {}  // NOLINT(google-explicit-constructor)
  explicit NameCharset(bool (*learn)()) : learn_(learn) {}

  bool Utf8() const {
    if (answer_ == Answer::kUnknown) answer_ = learn_() ? Answer::kUtf8 : Answer::kOther;
    return answer_ == Answer::kUtf8;
  }

 private:
  enum class Answer : unsigned char { kUnknown, kUtf8, kOther };
  mutable Answer answer_ = Answer::kUnknown;
  bool (*learn_)() = nullptr;
};

// The name as text: glyphs in UTF-8, or ASCII with '?'.
std::string NameText(std::string_view name_bytes, const NameCharset& charset);
// Appends NameText(name_bytes, charset) to out.
void AppendNameText(std::string& out, std::string_view name_bytes, const NameCharset& charset);
// Writes NameText(name_bytes, charset) at `at`, which has room for three
// bytes a name byte and one more, and returns where it ends.
char* WriteNameText(char* at, std::string_view name_bytes, const NameCharset& charset);

}  // namespace dbdel
