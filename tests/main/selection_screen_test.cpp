// The selection screen's tables and drawing: the allowed characters and the
// prompt lines by field, and the fields as DrawFields writes them. The loop
// itself is tested through whole runs (run_dbdel_test.cpp).
#include "main/selection_screen.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "screen/video.h"
#include "settings/screen_settings.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

// Checks two lookups by plain calls and DrawFields by what it leaves on an emulated display. The
// lookups need no setup: known numbers give their characters or lines, the others tried give an
// empty result. The drawing test builds a host, file double and session, then calls InitVideo,
// fills a grid, draws part of it and reads the page back as rows of text.
TEST(BuildAllowedChars, GivesEachClassItsCharacters) {
  const std::string names = BuildAllowedChars(1);
  EXPECT_EQ(names.size(), 80u);
  EXPECT_EQ(names.front(), ' ');
  EXPECT_EQ(names.back(), '=');
  EXPECT_EQ(names.find('+'), std::string::npos) << "the list's last character is cut";
  EXPECT_NE(names.find('\\'), std::string::npos);
  EXPECT_EQ(BuildAllowedChars(2), "0123456789 _");
  for (std::int16_t other : {0, 3, -1}) EXPECT_EQ(BuildAllowedChars(other), "") << other;
}

TEST(BuildPromptLines, OnlyPromptTwoHasLines) {
  EXPECT_EQ(BuildPromptLines(2),
            (PromptLines{"", "Move to the desired database with the arrow keys and", "press <Enter>"}));
  for (std::int16_t other : {0, 1, 3}) EXPECT_EQ(BuildPromptLines(other), PromptLines{}) << other;
}

TEST(DrawFields, WritesLabelsAndUnderscoresOnlyOverAreasNotToPick) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  InitVideo();
  GridFields grid{};
  // Fields are numbered from 1, so field 1 is grid[0]; DrawFields takes its range in the same
  // numbering.
  auto field = [&](int i, std::uint8_t row, std::string label, std::uint8_t entry_col, bool pick) {
    ScreenField& f = grid[static_cast<std::size_t>(i - 1)];
    f.LabelRow = f.EntryRow = row;
    f.LabelCol = 3;
    f.Label = std::move(label);
    f.EntryCol = entry_col;
    f.EntryLength = 5;
    if (pick) SetFlagBit(kPickField, f.FieldFlags);
  };
  field(1, 4, "Name:", 10, false);
  field(2, 6, "PICK", 3, true);
  field(3, 8, "AFTER", 3, false);  // past the last field drawn
  // Row 9 belongs to no field, so only clearing the screen can make it blank.
  WriteAt(9, 1, 0x70, "left from before");
  DrawFields({0x1E, 0x4F, kColourSegment}, grid, 1, 2);
  const DisplayedPage screen = testing::LiveScreen();
  // The label fills columns 3 to 7, columns 8 and 9 stay blank, and five underscores start at 10.
  EXPECT_EQ(testing::RowText(screen, 4), "  Name:  _____");
  EXPECT_EQ(testing::AttrAt(screen, 4, 10), 0x1E);
  // Label and entry both start at column 3 here, so underscores would have overwritten the word.
  EXPECT_EQ(testing::RowText(screen, 6), "  PICK");
  EXPECT_EQ(testing::RowText(screen, 8), "");
  EXPECT_EQ(testing::RowText(screen, 9), "") << "the screen is cleared first";
}

}  // namespace
}  // namespace dbdel
