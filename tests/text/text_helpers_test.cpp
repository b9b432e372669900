// The text helpers: padding and centring, checked against tables of cases.
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace dbdel {
namespace {

struct PadCase {
  const char* text;
  char fill;
  int width;
  const char* padded;   // PadWith
  const char* centred;  // CentreWith
};

TEST(PadAndCentreTest, FillToWidthAndNeverShorten) {
  const PadCase cases[] = {
      {"", '.', 0, "", ""},
      {"", '.', 3, "...", "..."},
      {"ab", '*', 5, "ab***", "*ab**"},  // odd surplus: the extra fill goes right
      {"ab", '*', 6, "ab****", "**ab**"},
      {"abc", '-', 3, "abc", "abc"},           // exactly the width
      {"abcdef", '-', 3, "abcdef", "abcdef"},  // longer than the width: unchanged
      {"abc", '-', -4, "abc", "abc"},
      {"\xC9\xCD", '\xB1', 3, "\xC9\xCD\xB1", "\xC9\xCD\xB1"},  // code page 437 bytes count one each
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(PadWith(c.text, c.fill, c.width), c.padded) << c.text << " / " << c.width;
    EXPECT_EQ(CentreWith(c.text, c.fill, c.width), c.centred) << c.text << " / " << c.width;
  }
}

TEST(PadAndCentreTest, BlankFormsUseABlank) {
  EXPECT_EQ(PadRight("DBList", 9), "DBList   ");
  EXPECT_EQ(Centre("DBList", 9), " DBList  ");
  EXPECT_EQ(Centre("DBList", 4), "DBList");
}

TEST(PadAndCentreTest, KeepEmbeddedZeroBytes) {
  const std::string text("a\0b", 3);
  EXPECT_EQ(PadRight(text, 4), std::string("a\0b ", 4));
  EXPECT_EQ(Centre(text, 5), std::string(" a\0b ", 5));
}

}  // namespace
}  // namespace dbdel
