// The safe text of a database name: how a name of the code page's bytes is
// written for people and programs, so that it can never put a control
// character, a line break or an escape sequence into the output. In a UTF-8
// locale each byte is its glyph in the run's code page (01h-1Fh and 7Fh as
// the PC's pictures, 00h as a blank); elsewhere bytes 20h-7Eh stand for
// themselves and every other byte is '?'.
#pragma once

#include <string>
#include <string_view>

#include "text/cp437_glyphs.h"
#include "text/glyph_table.h"

namespace dbdel {

// How names are written: whether as UTF-8 glyphs, an answer given or one
// learnt (from the locale) the first time a name needs it, and the code
// page's glyphs (437's unless given). Loading the locale costs more than
// listing a short list, and a name of printable ASCII is written the same
// either way, so a run whose names are all plain never loads it.
// What a known answer says: names as the page's glyphs in UTF-8, or as
// printable ASCII with '?'.
enum class NameEncoding { Utf8Glyphs, AsciiOnly };

class NameCharset {
 public:
  // A known answer stands for itself.
  explicit NameCharset(NameEncoding encoding, const GlyphTable& glyphs = Cp437Glyphs())
      : answer_(encoding == NameEncoding::Utf8Glyphs ? Answer::kUtf8 : Answer::kOther), glyphs_(&glyphs) {}
  explicit NameCharset(bool (*learn)(), const GlyphTable& glyphs = Cp437Glyphs()) : learn_(learn), glyphs_(&glyphs) {}

  bool Utf8() const {
    if (answer_ == Answer::kUnknown) answer_ = learn_() ? Answer::kUtf8 : Answer::kOther;
    return answer_ == Answer::kUtf8;
  }
  const GlyphTable& glyphs() const { return *glyphs_; }

 private:
  enum class Answer : unsigned char { kUnknown, kUtf8, kOther };
  mutable Answer answer_ = Answer::kUnknown;
  bool (*learn_)() = nullptr;
  const GlyphTable* glyphs_;
};

// The name as text: glyphs in UTF-8, or ASCII with '?'.
std::string NameText(std::string_view name_bytes, const NameCharset& charset);
// Appends NameText(name_bytes, charset) to out.
void AppendNameText(std::string& out, std::string_view name_bytes, const NameCharset& charset);
// Writes NameText(name_bytes, charset) at `at`, which has room for three
// bytes a name byte and one more, and returns where it ends.
char* WriteNameText(char* at, std::string_view name_bytes, const NameCharset& charset);

// The first character of the UTF-8 text (its bytes) that is none of the
// page's 256 glyphs, so that no name's text holds it; empty when there is
// none. A byte that starts no well-formed character counts as one.
std::string_view FirstCharacterNotInPage(std::string_view text, const GlyphTable& glyphs);

}  // namespace dbdel
