// The printable form of outside text: every control character, C0, C1 and
// the bidirectional ones, becomes one '?', whether the text is well-formed
// UTF-8 or bytes; everything else is kept byte for byte.
#include "text/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dbdel {
namespace {

TEST(PrintableText, ControlCharactersBecomeOneQuestionMarkEach) {
  const struct {
    const char* what;
    std::string text;
    std::string printable;
  } cases[] = {
      {"plain", "/srv/app/site 3", "/srv/app/site 3"},
      {"empty", "", ""},
      {"C0 and DEL", "a\x1b[2Jb\n\x7f", "a?[2Jb??"},
      {"NUL", std::string("a\0b", 3), "a?b"},
      {"UTF-8 letters kept",
       "Pr\xc5\x99"
       "ehled/\xe6\x97\xa5",
       "Pr\xc5\x99"
       "ehled/\xe6\x97\xa5"},
      // U+0100 and U+011B end in the bytes 80h and 9Bh: well-formed, kept.
      {"continuation bytes 80h-9Fh of a letter", "\xc4\x80\xc4\x9b", "\xc4\x80\xc4\x9b"},
      {"C1 as UTF-8: U+0080, U+009B CSI, U+009F",
       "a\xc2\x80\xc2\x9b"
       "1m\xc2\x9f",
       "a??1m?"},
      {"U+00A0 is not C1", "\xc2\xa0", "\xc2\xa0"},
      {"raw C1 bytes",
       "a\x9b"
       "31mb\x80\x9f",
       "a?31mb??"},
      {"raw bytes above 9Fh kept", "caf\xe9", "caf\xe9"},
      {"a cut sequence: its lead byte kept, no C1", "\xe2\x80", "\xe2?"},
      {"bidi embeddings and overrides U+202A-U+202E", "\xe2\x80\xaa\xe2\x80\xae", "??"},
      {"U+2029 and U+202F kept", "\xe2\x80\xa9\xe2\x80\xaf", "\xe2\x80\xa9\xe2\x80\xaf"},
      {"bidi isolates U+2066-U+2069", "x\xe2\x81\xa6y\xe2\x81\xa9z", "x?y?z"},
      {"U+2065 and U+206A kept", "\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x81\xa5\xe2\x81\xaa"},
      {"an overlong form of ESC is bytes", "\xc0\x9b", "\xc0?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.text), c.printable) << c.what;
    std::string out = "> ";
    AppendPrintableText(out, c.text);
    EXPECT_EQ(out, "> " + c.printable) << c.what;
  }
}

}  // namespace
}  // namespace dbdel
