// The field grid: flag bits, stepping the current field, the key-hint line,
// the status line, and editing one field in place.
#include "fields/field_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/memory.h"
#include "screen/video.h"
#include "settings/control_file.h"
#include "settings/screen_settings.h"
#include "settings/settings_pc.h"
#include "support/screen_reading.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;
using testing::AttrAt;
using testing::TextAt;

// Start-up's settings step with light grey on black: a blank screen, and
// the settings that the fields are edited with.
ScreenSettings ApplyGreyOnBlack() {
  // Must run while a SettingsPc is alive and before a test draws, since it blanks the screen. 07h
  // is the attribute the prompt and status lines are checked for, 4Fh that of a field being
  // edited, and the third value becomes VideoSegment.
  ControlRecord record;
  record.Foreground = 7;
  return {0x07, 0x4F, ApplyScreenSettings(record)};
}

// A negative n would turn into a huge size in the cast and make std::string throw, so callers pass
// counts from 0 up.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(FlagBits, SetAndTestBitsZeroToSeven) {
  for (int n = 0; n < 8; ++n) {
    std::uint8_t flags = 0;
    SetFlagBit(n, flags);
    EXPECT_EQ(flags, 1u << n);
    EXPECT_TRUE(TestFlagBit(n, flags));
    // The neighbouring bit must stay clear; the modulo brings bit 7 round to bit 0.
    EXPECT_FALSE(TestFlagBit((n + 1) % 8, flags));
    SetFlagBit(n, flags);  // setting twice changes nothing
    EXPECT_EQ(flags, 1u << n);
  }
  // Numbers outside 0 to 7 leave the flags as they were, and test false even where all eight bits
  // are set.
  for (int n : {-1, 8, 255}) {
    std::uint8_t flags = 0x5A;
    SetFlagBit(n, flags);
    EXPECT_EQ(flags, 0x5A) << n;
    EXPECT_FALSE(TestFlagBit(n, 0xFF)) << n;
  }
}

TEST(StepFieldIndex, MovesOnTheCursorKeysAndWraps) {
  struct Case {
    KeyCode key;
    std::int16_t from;
    std::int16_t low, high;
    std::int16_t to;
  };
  // Keys that do not move hand back `from` unchanged. With low and high both 1, wrapping lands on
  // the same field.
  const Case cases[] = {
      {kKeyUp, 1, 1, 20, 20},    // Up at the first field
      {kKeyDown, 20, 1, 20, 1},  // Down at the last
      {kKeyEnter, 7, 1, 20, 8}, {kKeyUp, 7, 1, 20, 6},  {kKeyDown, 7, 1, 20, 8}, {kKeyLeft, 7, 1, 20, 6},
      {kKeyRight, 7, 1, 20, 8}, {kKeyEsc, 7, 1, 20, 7}, {kKeyF1, 7, 1, 20, 7},   {9, 7, 1, 20, 7},  // Tab
      {'H', 7, 1, 20, 7},       {'P', 7, 1, 20, 7},      // typed letters share the arrows' scan codes
      {kKeyUp, 1, 1, 1, 1},     {kKeyDown, 1, 1, 1, 1},  // one field in use
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepFieldIndex(c.key, c.from, c.low, c.high), c.to) << "key " << c.key << " from " << c.from;
  }
}

TEST(SpreadItems, SpacesTheItemsEvenlyOverEightyColumns) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  // Two blanks end an item; a single blank stays inside it. In the second case 7 + 19 + 13 makes
  // 39 columns, and the 41 left over are split 20 before and 21 after, the odd one going to the
  // right.
  const Case cases[] = {
      {"one item: the gap is cut to 25", "<Esc> to exit", Blanks(33) + "<Esc> to exit" + Blanks(34)},
      {"7 and 13 characters", "F2 Save  <Esc> to exit",
       Blanks(20) + "F2 Save" + Blanks(19) + "<Esc> to exit" + Blanks(21)},
      {"an empty text", "", Blanks(80)},
      {"three blanks leave one on the next item", "A   B", Blanks(26) + "A" + Blanks(25) + " B" + Blanks(26)},
      {"four blanks give an empty item", "A    B", Blanks(20) + "A" + Blanks(19) + Blanks(19) + "B" + Blanks(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SpreadItems rewrites its argument in place, so it gets a copy of the const case.
    std::string text = c.text;
    SpreadItems(text);
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(text, c.line);
  }
}

TEST(WriteStatusLine, WritesRow25FromColumn1AndLeavesTheRest) {
  SettingsPc pc;
  // Filling the whole row with another letter and colour makes a write past the text's three cells
  // show up.
  FillBox(25, 1, 1, 80, 0x70, 'x');
  WriteStatusLine({0x1E, 0, kColourSegment}, "abc");
  const DisplayedPage screen = testing::LiveScreen();
  EXPECT_EQ(TextAt(screen, 25, 1), "abc" + std::string(77, 'x'));
  EXPECT_EQ(AttrAt(screen, 25, 3), 0x1E);
  EXPECT_EQ(AttrAt(screen, 25, 4), 0x70);
}

// A field like the selection grid's: a name at (8, 26), edited in place.
ScreenField NameField(bool pick) {
  ScreenField field;
  field.LabelRow = field.EntryRow = 8;
  field.LabelCol = field.EntryCol = 26;
  field.Label = "SALES";
  field.EntryLength = 5;
  // Bit 0 marks a pick field, which the tests below expect to blink during the edit. The five
  // cells cover columns 26 to 30.
  field.FieldFlags = pick ? 0x01 : 0x00;
  field.InputOptions = Options({InputOption::EditExisting});
  return field;
}

struct FieldEdit {
  std::string text;
  KeyCode key = 0;
  DisplayedPage during;  // presented while the editor waited for the last key
  DisplayedPage after;
};

// Shows the field's name with its first cell in 1Eh and the rest in 2Ah, as
// colours that EditField must put back from the first cell, and edits it.
FieldEdit EditName(SettingsPc& pc, const ScreenSettings& settings, const ScreenField& field,
                   std::string_view allowed = "", const PromptLines& prompts = {}, std::string_view status = "") {
  // The settings argument is evaluated before this body runs, so a call to ApplyGreyOnBlack() in
  // the argument list blanks the screen before the name is written, not after.
  WriteAt(field.EntryRow, field.EntryCol, 0x2A, field.Label);
  // Two colours tell a restore from the first cell apart from one that saves each cell: afterwards
  // all five cells must be 1Eh.
  SetBoxAttribute(field.EntryRow, field.EntryCol, 1, 1, 0x1E);
  FieldEdit edit;
  edit.text = field.Label;
  edit.key = EditField(settings, edit.text, field, status, prompts, allowed);
  // `during` comes from the host's last presented page, `after` from the screen as EditField left
  // it; the two differ in colour and cursor.
  edit.during = pc.host.LastScreen();
  edit.after = testing::LiveScreen();
  return edit;
}

TEST(EditField, ShowsTheFieldInTheEntryColourAndGivesItsColourBack) {
  struct Case {
    const char* name;
    bool pick;
    std::uint8_t during;
  };
  // CFh is the entry colour 4Fh with the blink bit 80h added.
  const Case cases[] = {
      {"a pick field blinks", true, 0xCF},
      {"another field does not", false, 0x4F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "x" overtypes the S, as the field edits existing text, and Down then ends the edit; a
    // key list without an ending key would leave the editor waiting.
    SettingsPc pc({keys::Char('x'), keys::kDown});
    const FieldEdit edit = EditName(pc, ApplyGreyOnBlack(), NameField(c.pick), "xyz");
    EXPECT_EQ(edit.text, "xALES");
    EXPECT_EQ(TextAt(edit.during, 8, 26, 5), "xALES");
    EXPECT_TRUE(edit.during.cursor_visible);
    // The page counts cursor columns from 0 while TextAt and AttrAt count from 1, so 26 here is
    // screen column 27.
    EXPECT_EQ(edit.during.cursor_col, 26);  // after "x", on the second cell
    EXPECT_EQ(TextAt(edit.after, 8, 26, 5), "xALES");
    EXPECT_FALSE(edit.after.cursor_visible);
    for (int col = 26; col < 31; ++col) {
      EXPECT_EQ(AttrAt(edit.during, 8, col), c.during) << col;
      EXPECT_EQ(AttrAt(edit.after, 8, col), 0x1E) << col;
    }
    // Column 31 is the first cell past the field and keeps the blank screen's colour, so giving
    // the colour back does not spill over.
    EXPECT_EQ(AttrAt(edit.after, 8, 31), 0x07);
  }
}

TEST(EditField, ReadsTheFormerColourFromTheSegmentInUse) {
  SettingsPc pc({keys::kEsc}, MonochromeProfile());
  const ScreenSettings settings = ApplyGreyOnBlack();
  // Without the monochrome segment in the settings, the colour checks below would not test what
  // the name promises.
  ASSERT_EQ(settings.VideoSegment, kMonoSegment);
  const FieldEdit edit = EditName(pc, settings, NameField(true));
  for (int col = 26; col < 31; ++col) EXPECT_EQ(AttrAt(edit.after, 8, col), 0x1E) << col;
}

TEST(EditField, HandsBackTheKeyThatEndedTheEdit) {
  struct Case {
    std::uint16_t bios_word;
    KeyCode key;
  };
  // A key without a character comes back as 256 plus its scan code, so Del, scan code 83, is 339.
  // Character 130 lies outside the typed range 32 to 126 and so ends the edit too.
  const Case cases[] = {
      {keys::kUp, kKeyUp},       {keys::kDown, kKeyDown}, {keys::kF1, kKeyF1}, {keys::kDel, 256 + 83},
      {keys::kEnter, kKeyEnter}, {keys::kEsc, kKeyEsc},   {keys::kTab, 9},     {keys::AltCode(130), 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SettingsPc pc({c.bios_word});
    EXPECT_EQ(EditName(pc, ApplyGreyOnBlack(), NameField(true)).key, c.key);
  }
}

TEST(EditField, ShowsThePromptLinesAndTheStatusLine) {
  SettingsPc pc({keys::kEsc});
  const ScreenSettings settings = ApplyGreyOnBlack();
  // Drawn after the settings step, which would otherwise blank it. The old text shows which cells
  // the prompts and the status line overwrite.
  FillBox(21, 1, 5, 80, 0x70, 'x');  // rows 21 to 25 hold old text
  const PromptLines prompts = {"", "Move to the desired database with the arrow keys and", "press <Enter>"};
  const FieldEdit edit = EditName(pc, settings, NameField(true), "", prompts, "<Esc> to exit");
  const DisplayedPage& screen = edit.during;
  // An empty prompt still clears its row, in the normal colour.
  EXPECT_EQ(TextAt(screen, 21, 1), Blanks(80));
  EXPECT_EQ(AttrAt(screen, 21, 1), 0x07);
  // The left margin is (79 - length) / 2 rounded down: 13 for these 52 characters, 33 for the 13
  // of the next row. The remaining blanks go to the right.
  EXPECT_EQ(TextAt(screen, 22, 1), Blanks(13) + prompts[1] + Blanks(15));
  EXPECT_EQ(TextAt(screen, 23, 1), Blanks(33) + prompts[2] + Blanks(34));
  EXPECT_EQ(AttrAt(screen, 23, 34), 0x07);
  // The prompts own rows 21 to 23 only, so row 24 keeps its old text.
  EXPECT_EQ(TextAt(screen, 24, 1), std::string(80, 'x'));
  // Unlike the prompts, the status line is neither centred nor padded: after its 13 characters the
  // old text and colour remain.
  EXPECT_EQ(TextAt(screen, 25, 1), "<Esc> to exit" + std::string(67, 'x'));
  EXPECT_EQ(AttrAt(screen, 25, 13), 0x07);
  EXPECT_EQ(AttrAt(screen, 25, 14), 0x70);
}

}  // namespace
}  // namespace dbdel
