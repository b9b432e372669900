// Adapter detection on each machine, and the direct writers on the live screen.
#include "screen/video.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::AttrAt;
using testing::LiveScreen;
using testing::RowText;
using testing::TextAt;

// One machine and the values InitVideo must leave in Video() for it. A new field has to be added
// to each entry of the table below in the same position, as the entries are filled by order.
struct DetectionCase {
  const char* name;
  MachineProfile profile;
  std::uint16_t segment;
  bool snow;
  int display_code;
  int rows;
  int columns;
  bool cursor_emulation;
};

// By name: gtest's default prints the struct's raw bytes, padding included.
void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }

// Takes the profile by value, so the change is made to a copy and the result can be used inside an
// expression. The lambdas passed in must capture nothing, or they would not convert to a plain
// function pointer.
MachineProfile With(MachineProfile p, void (*change)(MachineProfile&)) {
  change(p);
  return p;
}

class DetectionTest : public ::testing::TestWithParam<DetectionCase> {};

// The session is built from the case's profile before InitVideo, because detection reads the
// machine that the session has set up.
TEST_P(DetectionTest, FindsTheAdapter) {
  const DetectionCase& c = GetParam();
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files, c.profile);
  InitVideo();
  EXPECT_EQ(Video().VideoSegment, c.segment);
  EXPECT_EQ(Video().SnowCheck, c.snow);
  EXPECT_EQ(Video().DisplayCode, c.display_code);
  EXPECT_EQ(Video().ScreenRows, c.rows);
  EXPECT_EQ(Video().ScreenColumns, c.columns);
  EXPECT_EQ(CursorEmulationOn(), c.cursor_emulation);
}

// Rows are one more than rows_minus_one: 49 gives 50 lines and 42 gives 43. Of the colour graphics
// modes, 2 and 3 with 80 columns call for the snow check, while mode 1 with 40 does not. The
// lambda at the end makes each name part of a test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Machines, DetectionTest,
    ::testing::Values(
        DetectionCase{"Monochrome", MonochromeProfile(), 0xB000, false, 1, 25, 80, false},
        DetectionCase{"ColourGraphicsMode3", ColourGraphicsProfile(3), 0xB800, true, 2, 25, 80, false},
        DetectionCase{"ColourGraphicsMode2", ColourGraphicsProfile(2), 0xB800, true, 2, 25, 80, false},
        DetectionCase{"ColourGraphicsMode1", ColourGraphicsProfile(1), 0xB800, false, 2, 25, 40, false},
        DetectionCase{"Vga50Lines", With(VgaColourProfile(), [](MachineProfile& p) { p.rows_minus_one = 49; }), 0xB800,
                      false, 8, 50, 80, true},
        DetectionCase{"Ega43Lines", With(EgaProfile(), [](MachineProfile& p) { p.rows_minus_one = 42; }), 0xB800, false,
                      4, 43, 80, false},
        DetectionCase{"EgaMonochromeBh", With(EgaProfile(), [](MachineProfile& p) { p.ega_bh = 1; }), 0xB800, false, 5,
                      25, 80, false},
        // The EGA answers but is not the active display: the colour adapter's snow stays.
        DetectionCase{"EgaNotActive", With(EgaProfile(), [](MachineProfile& p) { p.ega_info = 0x68; }), 0xB800, true, 2,
                      25, 80, false},
        // A combination code below 7 with an EGA BIOS answering: no snow, code kept.
        DetectionCase{"CombinationBelowVga",
                      With(ColourGraphicsProfile(3),
                           [](MachineProfile& p) {
                             // The combination code 2 is taken over as the display code. The 42 in
                             // rows_minus_one must not count on this machine: 25 rows are
                             // expected, not 43.
                             p.display_combination = 2;
                             p.ega_bios = true;
                             p.rows_minus_one = 42;
                           }),
                      0xB800, false, 2, 25, 80, false},
        DetectionCase{"DisplayConfigTable",
                      With(ColourGraphicsProfile(3),
                           [](MachineProfile& p) {
                             // With the table present, a byte of 0x00 turns the snow check off.
                             // The next case keeps the profile's own value for the byte, and there
                             // the check stays on.
                             p.has_display_config_table = true;
                             p.display_config_byte2 = 0x00;
                           }),
                      0xB800, false, 2, 25, 80, false},
        DetectionCase{"DisplayConfigTableFF",
                      With(ColourGraphicsProfile(3), [](MachineProfile& p) { p.has_display_config_table = true; }),
                      0xB800, true, 2, 25, 80, false},
        DetectionCase{"Pcjr", PcjrProfile(), 0xB800, false, 2, 25, 80, false},
        DetectionCase{"ConvertibleLcd", ConvertibleProfile(), 0xB800, false, 2, 25, 80, false},
        DetectionCase{"ConvertibleCrt", With(ConvertibleProfile(), [](MachineProfile& p) { p.lcd_display = false; }),
                      0xB800, true, 2, 25, 80, false}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

class VideoTest : public ::testing::Test {
 protected:
  // Detection runs again for each test, since gtest builds a new fixture, and with it a new
  // machine, every time.
  void SetUp() override { InitVideo(); }
  testing::ScriptedHost host_;
  testing::FileDouble files;
  // Built last, from the two members above it, so it must stay below them.
  MachineSession session_{host_, files, VgaColourProfile()};
};

// The start is left + (width - length) / 2, rounded down. For 11 characters in columns 1 to 80, 69
// / 2 gives 34, so they start at column 35 with 35 blanks to the right. Text wider than its range
// spills over on both sides: 4 characters in column 40 alone give -3 / 2, rounded down to -2, and
// start at 38. Plain integer division would give -1 and column 39.
TEST_F(VideoTest, CentresWithTheOddBlankOnTheRight) {
  struct Case {
    int left, right, length, start;
  };
  for (const Case c : {Case{1, 80, 10, 36}, Case{1, 80, 11, 35}, Case{22, 57, 25, 27}, Case{40, 40, 5, 38},
                       Case{40, 40, 4, 38}, Case{26, 52, 25, 27}}) {
    SCOPED_TRACE(::testing::Message() << c.left << ".." << c.right << " length " << c.length);
    // Clears the row between cases; otherwise the x's of a longer text would still stand beside a
    // shorter one.
    FillBox(3, 1, 1, 80, 0x07, ' ');
    WriteCentred(3, static_cast<std::uint8_t>(c.left), static_cast<std::uint8_t>(c.right), 0x1E,
                 std::string(static_cast<std::size_t>(c.length), 'x'));
    const DisplayedPage page = LiveScreen();
    // Reads one cell more on each side, so that a text that is shifted or too long fails as well
    // as one that is missing.
    EXPECT_EQ(TextAt(page, 3, c.start - 1, c.length + 2),
              " " + std::string(static_cast<std::size_t>(c.length), 'x') + " ");
  }
}

// An attribute of -1 writes the characters and leaves the colours as they are, here 0x4E. An empty
// string changes neither character nor attribute, even though an attribute is given.
TEST_F(VideoTest, WritesCellsOrCharactersOnly) {
  FillBox(5, 1, 1, 80, 0x4E, '.');
  WriteAt(5, 10, 0x1F, "ab");
  WriteAt(5, 20, -1, "cd");
  WriteAt(5, 30, 0x1F, "");
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 5, 9, 4), ".ab.");
  EXPECT_EQ(AttrAt(page, 5, 10), 0x1F);
  EXPECT_EQ(AttrAt(page, 5, 11), 0x1F);
  EXPECT_EQ(AttrAt(page, 5, 12), 0x4E);
  EXPECT_EQ(TextAt(page, 5, 19, 4), ".cd.");
  EXPECT_EQ(AttrAt(page, 5, 20), 0x4E);
  EXPECT_EQ(TextAt(page, 5, 30, 1), ".");
  EXPECT_EQ(AttrAt(page, 5, 30), 0x4E);
}

// Cells follow one another in video memory with no gap between rows, so after column 80 of row 7
// comes column 1 of row 8.
TEST_F(VideoTest, RunPastTheLastColumnGoesOnInTheNextRow) {
  WriteAt(7, 79, 0x07, "wxyz");
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 7, 79, 2), "wx");
  EXPECT_EQ(TextAt(page, 8, 1, 2), "yz");
}

// The width is read from the BIOS data area at each write, not kept from InitVideo. With 40
// columns, row 2, column 3 is cell 40 + 2 = 42, at bytes 84 and 85. A kept width of 80 would put
// it at byte 164.
TEST_F(VideoTest, UsesTheColumnCountTheBiosHoldsNow) {
  PokeWord(kBiosDataSegment, kBdaColumns, 40);
  WriteAt(2, 3, 0x21, "q");
  EXPECT_EQ(VideoSegmentBytes(kColourSegment)[(40 + 2) * 2], 'q');
  EXPECT_EQ(VideoSegmentBytes(kColourSegment)[(40 + 2) * 2 + 1], 0x21);
}

TEST_F(VideoTest, WritesAreCutAtTheSegmentsEnds) {
  const std::span<std::uint8_t> video = VideoSegmentBytes(kColourSegment);
  // The span looks at the live video memory and changes with it, so the comparison at the end
  // needs a copy.
  const std::vector<std::uint8_t> before(video.begin(), video.end());
  // Row 205, column 61 is the fourth cell from the end of the 32 KiB segment.
  WriteAt(205, 61, 0x70, std::string(40, 'e'));
  // The write starts at cell 204 * 80 + 60 = 16380 of 16384. The first four characters fit and the
  // other 36 are dropped, neither wrapping to the start nor running out of the segment.
  EXPECT_EQ(video[video.size() - 2], 'e');
  EXPECT_EQ(video[video.size() - 1], 0x70);
  FillBox(200, 1, 20, 80, 0x70, 'f');
  SetBoxAttribute(200, 1, 20, 80, 0x71);
  // Filled with 0xEE so that bytes SaveBox does not set can be told from saved ones. The box
  // begins at cell 15920, so only its first 464 cells, 928 bytes of the 3200, exist in the
  // segment.
  std::vector<std::uint8_t> saved(20 * 80 * 2, 0xEE);
  SaveBox(200, 1, 20, 80, saved);
  EXPECT_EQ(saved[0], 'f');
  EXPECT_EQ(saved.back(), 0xEE);  // the cells past the end are not there to be saved
  RestoreBox(200, 1, 20, 80, saved);
  EXPECT_EQ(video[video.size() - 1], 0x71);

  // Before the start: a cell at row 0 lies before offset 0 and is dropped.
  WriteAt(0, 80, 0x1F, "ab");
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 1, 1, 2), "b ");
  // Leaves out the first cell, just written with "b", and stops at byte 199 * 160, where row 200
  // and the boxes above begin.
  EXPECT_TRUE(std::equal(video.begin() + 2, video.begin() + 199 * 160, before.begin() + 2));
}

// The sizes are rows, then columns: the first box is rows 3 and 4, columns 5 to 7. The recolouring
// touches column 6 alone, so columns 5 and 7 must keep the fill's colour and columns 4 and 8 the
// screen's.
TEST_F(VideoTest, FillsAndRecoloursTheRectangleOnly) {
  FillBox(3, 5, 2, 3, 0x2A, '#');
  FillBox(10, 5, 1, 3, -1, '*');
  SetBoxAttribute(3, 6, 2, 1, 0x5C);
  // An attribute of -1 makes this call do nothing; the attributes checked below are those set
  // before it.
  SetBoxAttribute(3, 5, 2, 3, -1);
  const DisplayedPage page = LiveScreen();
  for (int row : {3, 4}) {
    EXPECT_EQ(TextAt(page, row, 4, 5), " ### ");
    EXPECT_EQ(AttrAt(page, row, 4), 0x07);
    EXPECT_EQ(AttrAt(page, row, 5), 0x2A);
    EXPECT_EQ(AttrAt(page, row, 6), 0x5C);
    EXPECT_EQ(AttrAt(page, row, 8), 0x07);
  }
  EXPECT_EQ(RowText(page, 2), "");
  EXPECT_EQ(RowText(page, 5), "");
  EXPECT_EQ(TextAt(page, 10, 5, 3), "***");
  EXPECT_EQ(AttrAt(page, 10, 5), 0x07);
}

// A size of 0 means no cells, whichever of the two it is. The buffer's 0xAB and the restored 'z'
// differ from what they would overwrite, so a single stray cell in either direction shows up.
TEST_F(VideoTest, ZeroSizedBoxesTouchNothing) {
  const DisplayedPage before = LiveScreen();
  std::vector<std::uint8_t> buffer(8, 0xAB);
  for (auto [rows, cols] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    const auto r = static_cast<std::uint8_t>(rows);
    const auto c = static_cast<std::uint8_t>(cols);
    FillBox(2, 2, r, c, 0x1F, 'x');
    SetBoxAttribute(2, 2, r, c, 0x1F);
    SaveBox(2, 2, r, c, buffer);
    RestoreBox(2, 2, r, c, std::vector<std::uint8_t>(8, 'z'));
  }
  EXPECT_EQ(LiveScreen(), before);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0xAB));
}

// Each row has its own letter and its own attribute, so a cell saved from or put back to the wrong
// row is noticed. Row 6, for example, is 'G' with attribute 6.
TEST_F(VideoTest, SaveThenRestoreGivesBackTheCells) {
  for (std::uint8_t row = 1; row <= 25; ++row) {
    WriteAt(row, 1, static_cast<std::int16_t>(row), std::string(80, static_cast<char>('A' + row % 26)));
  }
  const DisplayedPage before = LiveScreen();
  // Two bytes a cell, character then attribute, row after row with no gap: 3 * 4 * 2 = 24 bytes,
  // and the second row starts at byte 4 * 2 = 8.
  std::vector<std::uint8_t> buffer(3 * 4 * 2);
  SaveBox(6, 10, 3, 4, buffer);
  EXPECT_EQ(buffer[0], 'A' + 6);
  EXPECT_EQ(buffer[1], 6);
  EXPECT_EQ(buffer[8], 'A' + 7);  // the second row follows the first's four cells
  EXPECT_EQ(buffer[9], 7);
  FillBox(1, 1, 25, 80, 0x70, ' ');
  RestoreBox(6, 10, 3, 4, buffer);
  // Paints the rows above once more, ending just over the restored box, whose first row must come
  // through unchanged.
  FillBox(1, 1, 5, 80, 0x70, ' ');
  const DisplayedPage after = LiveScreen();
  for (int row = 6; row <= 8; ++row) {
    for (int col = 10; col <= 13; ++col) {
      EXPECT_EQ(after.Char(row - 1, col - 1), before.Char(row - 1, col - 1));
      EXPECT_EQ(after.Attr(row - 1, col - 1), before.Attr(row - 1, col - 1));
    }
    // Columns 9 and 14 are the direct neighbours of the box. They keep the fill's attribute, so
    // the restore was no wider than the four columns saved.
    EXPECT_EQ(AttrAt(after, row, 9), 0x70);
    EXPECT_EQ(AttrAt(after, row, 14), 0x70);
  }
}

TEST_F(VideoTest, CursorMovesHidesAndComesBackInItsShape) {
  SetCursorPos(5, 10);
  // CursorRow and CursorCol count from 1 like SetCursorPos, while the page's cursor fields count
  // from 0.
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 10);
  EXPECT_EQ(LiveScreen().cursor_row, 4);
  EXPECT_EQ(LiveScreen().cursor_col, 9);

  const std::uint16_t shape = PeekWord(kBiosDataSegment, kBdaCursorShape);
  HideCursor();
  EXPECT_FALSE(LiveScreen().cursor_visible);
  // Hiding sets one bit in the shape word, 0x2000, and leaves the start and end lines in place, so
  // showing the cursor has only to clear that bit.
  EXPECT_EQ(PeekWord(kBiosDataSegment, kBdaCursorShape), shape | 0x2000);
  // A second hide changes nothing further, as the bit is set already. One ShowCursor is therefore
  // enough however often the cursor was hidden.
  HideCursor();
  ShowCursor();
  EXPECT_TRUE(LiveScreen().cursor_visible);
  EXPECT_EQ(PeekWord(kBiosDataSegment, kBdaCursorShape), shape);
}

}  // namespace
}  // namespace dbdel
