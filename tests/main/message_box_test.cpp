// The question box: its geometry for the system's questions and the limits,
// and that it stays open as the top window.
#include "main/message_box.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::AttrAt;
using testing::LiveScreen;
using testing::TextAt;

constexpr std::int16_t kNormal = 0x3E;
constexpr ScreenSettings kSettings{kNormal, 0x4F, kColourSegment};

class MessageBoxTest : public ::testing::Test {
 protected:
  // The session needs the host and the file double, and the windows need the video, so the calls
  // keep this order. Attribute 0x07 is the ground that ExpectBox looks for just outside the box.
  MessageBoxTest() : session_(host_, files) {
    InitVideo();
    InitWindows(0x07, true);
  }
  // Checks the box's corners at rows top..bottom, columns left..right, and that it is the top window.
  static void ExpectBox(int top, int bottom, int left, int right) {
    const DisplayedPage page = LiveScreen();
    EXPECT_EQ(TextAt(page, top, left, 1), "\xC9");
    EXPECT_EQ(TextAt(page, top, right, 1), "\xBB");
    EXPECT_EQ(TextAt(page, bottom, left, 1), "\xC8");
    EXPECT_EQ(TextAt(page, bottom, right, 1), "\xBC");
    EXPECT_EQ(AttrAt(page, top, left), kNormal);
    if (left > 1) {
      EXPECT_EQ(AttrAt(page, top, left - 1), 0x07);
    }
    EXPECT_EQ(AttrAt(page, top, right + 1), 0x07);
    if (bottom < 25) {
      EXPECT_EQ(AttrAt(page, bottom + 1, left), 0x07);
    }
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(TopWindow().TopRow, top);
    EXPECT_EQ(TopWindow().LeftCol, left);
    EXPECT_EQ(TopWindow().BottomRow, bottom);
    EXPECT_EQ(TopWindow().RightCol, right);
  }
  // Declared before session_, because members are built in this order and destroyed in reverse:
  // the session must not outlive the host and the files it was given.
  testing::ScriptedHost host_;
  testing::FileDouble files;
  MachineSession session_;
};

// Two spaces break the text into lines, here 25 and 5 characters long. The widest decides the box:
// 25 + 5 = 30 columns, 25 to 54. Each line starts at column 40 less half its length, the half
// rounded down: 40 - 12 = 28 and 40 - 2 = 38.
TEST_F(MessageBoxTest, ConfirmationQuestion) {
  MessageBox(kSettings, 13, "Are you sure you want to?  (Y/N)");
  ExpectBox(13, 16, 25, 54);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 14, 27, 27), " Are you sure you want to? ");
  EXPECT_EQ(TextAt(page, 15, 37, 7), " (Y/N) ");
  EXPECT_EQ(AttrAt(page, 14, 28), kNormal);
  EXPECT_EQ(AttrAt(page, 15, 26), kNormal);
  EXPECT_EQ(host_.keys_read(), 0u);  // it does not wait
  CloseWindow();
  EXPECT_EQ(TextAt(LiveScreen(), 14, 1), std::string(80, ' '));
}

// The three spaces at the end add two blank lines, so five lines fill rows 13 to 17 between the
// borders. The width follows the longest, 43 + 5 = 48 columns.
TEST_F(MessageBoxTest, RetryQuestionWithTwoEmptyLines) {
  MessageBox(kSettings, 12, "The list of file names could not be opened.  Do you wish to try again?  (Y/N)   ");
  ExpectBox(12, 18, 16, 63);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 13, 19, 43), "The list of file names could not be opened.");
  EXPECT_EQ(TextAt(page, 15, 38, 5), "(Y/N)");
  EXPECT_EQ(TextAt(page, 16, 17, 46), std::string(46, ' '));
  EXPECT_EQ(TextAt(page, 17, 17, 46), std::string(46, ' '));
}

TEST_F(MessageBoxTest, NarrowestBoxes) {
  struct Case {
    std::size_t length;
    int start;  // of the line; an empty line writes nothing
  };
  // An empty text, and lines of 23 and 24 characters, all give 28 columns.
  for (const Case c : {Case{0, 40}, Case{23, 29}, Case{24, 28}}) {
    SCOPED_TRACE(c.length);
    MessageBox(kSettings, 5, std::string(c.length, 'w'));
    ExpectBox(5, 7, 26, 53);
    const DisplayedPage page = LiveScreen();
    EXPECT_EQ(TextAt(page, 6, 27, c.start - 27), std::string(static_cast<std::size_t>(c.start - 27), ' '));
    EXPECT_EQ(TextAt(page, 6, c.start, static_cast<int>(c.length)), std::string(c.length, 'w'));
    EXPECT_EQ(TextAt(page, 6, c.start + static_cast<int>(c.length), 53 - c.start - static_cast<int>(c.length)),
              std::string(static_cast<std::size_t>(53 - c.start - static_cast<int>(c.length)), ' '));
    // ExpectBox wants exactly one open window, so each case closes its own.
    CloseWindow();
  }
}

TEST_F(MessageBoxTest, RowIsClampedSoTheBoxEndsByRow23) {
  struct Case {
    std::int16_t row;
    std::string text;
    int top, bottom;
  };
  // Row 23 is out of range like 0 and -5 and gives row 1, not the nearest row. Row 22 is taken but
  // moved up as far as the height asks: one line needs 3 rows, 21 to 23, and three lines need 5,
  // 19 to 23.
  for (const Case& c : {Case{0, "x", 1, 3}, Case{-5, "x", 1, 3}, Case{23, "x", 1, 3}, Case{22, "a  b  c", 19, 23},
                        Case{21, "x", 21, 23}, Case{22, "x", 21, 23}}) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << ", text " << c.text);
    MessageBox(kSettings, c.row, c.text);
    ExpectBox(c.top, c.bottom, 26, 53);
    CloseWindow();
  }
}

// Rows 2 to 10 take pieces 1 to 9, and the tenth and last line, row 11, shows piece 12: pieces 10
// and 11 are left out, so the end of the text stays visible.
TEST_F(MessageBoxTest, TwelvePiecesShowTenLines) {
  MessageBox(kSettings, 1, "1  2  3  4  5  6  7  8  9  10  11  12");
  ExpectBox(1, 12, 26, 53);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 2, 39, 3), " 1 ");
  EXPECT_EQ(TextAt(page, 10, 39, 3), " 9 ");
  EXPECT_EQ(TextAt(page, 11, 38, 4), " 12 ");
}

// Of the ninety characters, 74 show, at columns 3 to 76, in a box 78 wide; column 79 stays free
// for the check to its right.
TEST_F(MessageBoxTest, OverlongLinesStillFitTheScreen) {
  MessageBox(kSettings, 3, std::string(90, 'z'));
  ExpectBox(3, 5, 1, 78);
  EXPECT_EQ(TextAt(LiveScreen(), 4, 3, 74), std::string(74, 'z'));
}

}  // namespace
}  // namespace dbdel
