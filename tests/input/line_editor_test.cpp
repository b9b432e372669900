// The line editor: typing, the options, the editing keys and the keys that
// end an edit, read off the live screen the way a person sees the field.
#include "input/line_editor.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;
using testing::AttrAt;
using testing::TextAt;

// Rows and columns here count from 1, while the cursor in a DisplayedPage counts from 0; hence the
// kRow - 1 and kCol - 1 below.
constexpr std::int16_t kRow = 5;
constexpr std::int16_t kCol = 10;
constexpr std::uint8_t kFieldAttr = 0x1E;
constexpr std::uint8_t kScreenAttr = 0x07;  // a fresh screen: blanks in light grey
constexpr KeyCode kF2 = 316;                // F2's KeyCode; the key ends an edit and leaves the cursor where it was

using Script = std::vector<std::uint16_t>;

Script Typed(std::string_view text) {
  Script script;
  for (char c : text) script.push_back(keys::Char(c));
  return script;
}

Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Edited {
  KeyCode key = 0;
  std::string text;
  DisplayedPage screen;
  std::size_t keys_left = 0;

  std::string Field(int width) const { return TextAt(screen, kRow, kCol, width); }
  // The 1-based position in the field that the cursor is on.
  int CursorPos() const { return screen.cursor_col - (kCol - 1) + 1; }
};

// Runs one InputLine call on a fresh machine and gathers its results. The script must bring the
// edit to an end, by a key that ends it or by filling an AutoEnter field, as InputLine returns
// only then. The text is taken by value because InputLine edits it in place.
Edited Edit(const Script& script, std::string text, std::int16_t max_len, OptionSet options,
            std::string_view allowed = "", const MachineProfile& profile = VgaColourProfile()) {
  testing::ScriptedHost host;
  for (std::uint16_t key : script) host.Type({key});
  testing::FileDouble files;
  // InputLine and LiveScreen are given no machine, so the session has to be in place before the
  // first and outlast the second.
  MachineSession session(host, files, profile);
  Edited edited;
  edited.key = InputLine(allowed, text, kFieldAttr, kRow, kCol, max_len, options);
  edited.text = text;
  edited.screen = testing::LiveScreen();
  edited.keys_left = host.keys_left();
  EXPECT_EQ(edited.screen.cursor_row, kRow - 1);
  return edited;
}

TEST(InputLine, AsksAYesNoQuestion) {
  const OptionSet yes_no = Options({InputOption::UpperCase, InputOption::AutoEnter});
  struct Case {
    const char* name;
    Script script;
    KeyCode key;
    std::string text;
    std::size_t keys_left;
  };
  // In the first row Y fills the one-cell field, so AutoEnter returns Enter and the Esc stays
  // unread, keys_left 1. An x is not in YN, takes no room and cannot trigger AutoEnter, so the
  // next key decides. Enter on an empty field comes back as Enter with no text, so the key alone
  // is no answer.
  const Case cases[] = {
      {"y ends at once", Typed("y") + Script{keys::kEsc}, kKeyEnter, "Y", 1},
      {"x is ignored", Typed("x") + Script{keys::kEsc}, kKeyEsc, "", 0},
      {"x then n", Typed("xn"), kKeyEnter, "N", 0},
      {"Esc", {keys::kEsc}, kKeyEsc, "", 0},
      {"Enter", {keys::kEnter}, kKeyEnter, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.script, "", 1, yes_no, "YN");
    EXPECT_EQ(edited.key, c.key);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.keys_left, c.keys_left);
    EXPECT_EQ(edited.Field(1), c.text.empty() ? " " : c.text);
    EXPECT_EQ(AttrAt(edited.screen, kRow, kCol), kFieldAttr);
  }
}

// An empty list lifts the check altogether instead of refusing every character.
TEST(InputLine, AnEmptyAllowedListTakesEveryPrintableCharacter) {
  // 32 to 126 in two halves, each field fitting on its row.
  for (const auto& [first, last] : {std::pair{32, 79}, std::pair{80, 126}}) {
    // 32 to 79 is 48 characters and 80 to 126 is 47, so from column 10 the longer field ends at
    // column 57; all 95 would run past column 80.
    std::string printable;
    for (int c = first; c <= last; ++c) printable.push_back(static_cast<char>(c));
    const auto width = static_cast<std::int16_t>(printable.size());
    const Edited edited = Edit(Typed(printable) + Script{keys::kEnter}, "", width, 0);
    EXPECT_EQ(edited.key, kKeyEnter);
    EXPECT_EQ(edited.text, printable);
    EXPECT_EQ(edited.Field(width), printable);
  }
}

TEST(InputLine, TypesInOverwriteModeWithinTheField) {
  struct Case {
    const char* name;
    std::string_view allowed;
    std::string text_in;
    std::int16_t max_len;
    OptionSet options;
    Script script;
    KeyCode key;
    // No longer than max_len: the padding is worked out below by an unsigned subtraction, which
    // would wrap to a huge count.
    std::string text;
    std::size_t keys_left;
  };
  const Script enter{keys::kEnter};
  // Refused characters do not move the cursor: of AbCa only b and a are in the list abc, which
  // leaves ba. With EditExisting the cursor starts on the first character, so two Rights and XY
  // turn hello into heXYo. No key can fill a field of MaxLen 0, so AutoEnter does not fire there
  // and Esc ends the edit.
  const Case cases[] = {
      {"the allowed list is case-sensitive", "abc", "", 5, 0, Typed("AbCa") + enter, kKeyEnter, "ba", 0},
      {"UpperCase converts before the check", "ABC", "", 5, Options({InputOption::UpperCase}), Typed("abcd1") + enter,
       kKeyEnter, "ABC", 0},
      {"a full field ignores more", "", "", 3, 0, Typed("abcd") + enter, kKeyEnter, "abc", 0},
      {"Backspace makes room", "", "", 3, 0, Typed("abcd") + Script{keys::kBackspace} + Typed("x") + enter, kKeyEnter,
       "abx", 0},
      {"Left makes room", "", "", 3, 0, Typed("abcd") + Script{keys::kLeft} + Typed("x") + enter, kKeyEnter, "abx", 0},
      {"AutoEnter when the field fills", "", "", 3, Options({InputOption::AutoEnter}),
       Typed("abc") + Script{keys::kEsc}, kKeyEnter, "abc", 1},
      {"overwriting the middle", "", "hello", 5, Options({InputOption::EditExisting}),
       Script{keys::kRight, keys::kRight} + Typed("XY") + enter, kKeyEnter, "heXYo", 0},
      {"the first character overwrites", "", "hello", 5, Options({InputOption::EditExisting}), Typed("Z") + enter,
       kKeyEnter, "Zello", 0},
      {"without EditExisting the text is emptied", "", "hello", 5, 0, enter, kKeyEnter, "", 0},
      {"MaxLen 0 takes nothing", "", "", 0, 0, Typed("ab") + enter, kKeyEnter, "", 0},
      {"MaxLen 0 with AutoEnter", "", "", 0, Options({InputOption::AutoEnter}), Typed("ab") + Script{keys::kEsc},
       kKeyEsc, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.script, c.text_in, c.max_len, c.options, c.allowed);
    EXPECT_EQ(edited.key, c.key);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.keys_left, c.keys_left);
    // The field shows the text on blanks in its attribute; the cell after it is untouched.
    const std::string shown = c.text + std::string(static_cast<std::size_t>(c.max_len) - c.text.size(), ' ');
    EXPECT_EQ(edited.Field(c.max_len), shown);
    for (int i = 0; i < c.max_len; ++i) EXPECT_EQ(AttrAt(edited.screen, kRow, kCol + i), kFieldAttr);
    // For MaxLen 0 this is the field's own first cell, which must not have been coloured at all.
    EXPECT_EQ(AttrAt(edited.screen, kRow, kCol + c.max_len), kScreenAttr);
  }
}

// The cursor is checked along with the text: abcde after two Rights has it on 3, and Backspace
// takes the b at 2, closes the gap and leaves acde with the cursor on 2. At position 1 the key
// does nothing, as the sixth Backspace on five characters shows.
TEST(InputLine, BackspaceDeletesTheCharacterBeforeTheCursor) {
  struct Case {
    const char* name;
    Script script;
    std::string text;
    int pos;
  };
  // Scripts hold BIOS words, so this is the key's word and not the code 8 that it reads as.
  const KeyCode bs = keys::kBackspace;
  const Case cases[] = {
      {"at the end", {keys::kEnd, bs}, "abcd", 5},
      {"in the middle", {keys::kRight, keys::kRight, bs}, "acde", 2},
      {"before the last", {keys::kRight, keys::kRight, keys::kRight, keys::kRight, bs}, "abce", 4},
      {"at position 1", {bs}, "abcde", 1},
      {"all of it", {keys::kEnd, bs, bs, bs, bs, bs, bs}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script = c.script;
    script.push_back(keys::kF2);
    const Edited edited = Edit(script, "abcde", 8, Options({InputOption::EditExisting}));
    EXPECT_EQ(edited.key, kF2);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.Field(8), c.text + std::string(8 - c.text.size(), ' '));
    EXPECT_EQ(edited.CursorPos(), c.pos);
  }
}

TEST(InputLine, BackspaceMovesCharactersButNotColours) {
  // A text longer than the field is shown whole; its cells past the field
  // keep the screen's colours, and the deletion leaves them so.
  const Edited edited = Edit({keys::kRight, keys::kRight, keys::kBackspace, keys::kF2}, "abcdef", 4,
                             Options({InputOption::EditExisting}));
  EXPECT_EQ(edited.text, "acdef");
  // Deleting b from abcdef shifts the cells past the field too: f moves from the sixth cell to the
  // fifth, and the sixth is blanked so that no second f stays behind.
  EXPECT_EQ(edited.Field(7), "acdef  ");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(AttrAt(edited.screen, kRow, kCol + i), kFieldAttr);
  // Includes the sixth cell, so the blank that fills it must not bring the field's colour along.
  for (int i = 4; i < 7; ++i) EXPECT_EQ(AttrAt(edited.screen, kRow, kCol + i), kScreenAttr);
}

TEST(InputLine, BackspaceFindsTheRowOnEveryAdapter) {
  // The move works in the segment and with the row width the BIOS data area gives.
  struct Case {
    const char* name;
    MachineProfile profile;
  };
  const Case cases[] = {
      {"colour, 80 columns", VgaColourProfile()},
      {"monochrome", MonochromeProfile()},
      {"colour, 40 columns", ColourGraphicsProfile(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit({keys::kRight, keys::kRight, keys::kBackspace, keys::kF2}, "abcde", 8,
                               Options({InputOption::EditExisting}), "", c.profile);
    EXPECT_EQ(edited.Field(8), "acde    ");
    EXPECT_EQ(testing::RowText(edited.screen, kRow + 1), "");
  }
}

// The limit is the text and not the field: in an 8-cell field holding abc, Right stops at 4, where
// the next character would go, and End goes there too.
TEST(InputLine, CursorKeysStayWithinTheText) {
  struct Case {
    const char* name;
    Script script;
    int pos;
  };
  const KeyCode right = keys::kRight;
  const Case cases[] = {
      {"Right stops one past the end", {right, right, right, right, right}, 4},
      {"End", {keys::kEnd}, 4},
      {"Home", {keys::kEnd, keys::kHome}, 1},
      {"Left at 1", {keys::kLeft}, 1},
      {"Left from the end", {keys::kEnd, keys::kLeft, keys::kLeft}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script = c.script;
    script.push_back(keys::kF2);
    const Edited edited = Edit(script, "abc", 8, Options({InputOption::EditExisting}));
    EXPECT_EQ(edited.text, "abc");
    EXPECT_EQ(edited.CursorPos(), c.pos);
  }
}

// Characters 1, 130 and 255 entered with Alt are not typed, even though the allowed list is empty:
// they end the edit just as F1 does and leave the text alone.
TEST(InputLine, AnyOtherKeyEndsTheEditAndIsReturned) {
  struct Case {
    std::uint16_t bios_word;
    KeyCode key;
  };
  const Case cases[] = {
      {keys::kDel, 339},  {keys::AltCode(130), 130}, {keys::kTab, 9},       {keys::kUp, 328},
      {keys::kDown, 336}, {keys::kF1, 315},          {keys::kPgUp, 329},    {keys::kIns, 338},
      {keys::kEsc, 27},   {keys::kEnter, 13},        {keys::AltCode(1), 1}, {keys::AltCode(255), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // End puts the cursor after the c, so a key wrongly taken as a character would show in the
    // fourth cell.
    const Edited edited = Edit({keys::kEnd, c.bios_word}, "abc", 8, Options({InputOption::EditExisting}));
    EXPECT_EQ(edited.key, c.key);
    EXPECT_EQ(edited.text, "abc");
    EXPECT_EQ(edited.Field(4), "abc ");
  }
}

// Starting again does not bring back the text the edit was given: with EditExisting the X typed
// over abc stays, Xbc, and only the cursor returns to position 1, so a Y then makes Ybc. Without
// the option the field is emptied, as at the start of an edit.
TEST(InputLine, CtrlBackspaceStartsTheEditAgain) {
  struct Case {
    const char* name;
    OptionSet options;
    std::string text_in;
    Script script;
    std::string text;
    int pos;
  };
  const Script restart{keys::kCtrlBackspace};
  const OptionSet existing = Options({InputOption::EditExisting});
  const Case cases[] = {
      {"EditExisting shows the text as edited", existing, "abc", Typed("X") + restart, "Xbc", 1},
      {"EditExisting after a deletion", existing, "abc", Script{keys::kEnd, keys::kBackspace} + restart, "ab", 1},
      {"EditExisting, then typing", existing, "abc", Typed("X") + restart + Typed("Y"), "Ybc", 2},
      {"without EditExisting the field empties", 0, "", Typed("abc") + restart, "", 1},
      {"without EditExisting, then typing", 0, "", Typed("abc") + restart + Typed("d"), "d", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.script + Script{keys::kF2}, c.text_in, 8, c.options);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.Field(8), c.text + std::string(8 - c.text.size(), ' '));
    EXPECT_EQ(edited.CursorPos(), c.pos);
  }
}

// The dash is put in as soon as the cell before it is filled, so 12 gives 12- with the cursor on
// 4. Left from there goes to 2 and Right back to 4, never resting on 3, and Backspace removes the
// dash and the 2 together. Six characters and two dashes fill all eight cells, and AutoEnter ends
// the edit.
TEST(InputLine, DashMaskStepsOverPositionsThreeAndSix) {
  struct Case {
    const char* name;
    Script script;
    KeyCode key;
    std::string field;
    std::string text;
    int pos;
  };
  const Script f2{keys::kF2};
  const Case cases[] = {
      {"two characters", Typed("12") + f2, kF2, "12-     ", "12-", 4},
      {"five characters", Typed("12345") + f2, kF2, "12-34-5 ", "12-34-5", 8},
      {"the eighth cell ends it", Typed("123456"), kKeyEnter, "12-34-56", "12-34-56", 9},
      {"Left skips a dash", Typed("1234") + Script{keys::kLeft} + f2, kF2, "12-34-  ", "12-34-", 5},
      {"Left then Right", Typed("12") + Script{keys::kLeft, keys::kRight} + f2, kF2, "12-     ", "12-", 4},
      {"Backspace takes the dash with it", Typed("12") + Script{keys::kBackspace} + f2, kF2, "1       ", "1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.script, "", 8, Options({InputOption::DashMask, InputOption::AutoEnter}));
    EXPECT_EQ(edited.key, c.key);
    EXPECT_EQ(edited.Field(8), c.field);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.keys_left, 0u);
    if (c.key == kF2) {
      EXPECT_EQ(edited.CursorPos(), c.pos);
    }
  }
}

}  // namespace
}  // namespace dbdel
