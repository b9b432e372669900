// The message window: its geometry, its prompt, and the wait for Esc.
#include "screen/message_window.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::AttrAt;
using testing::LiveScreen;
using testing::TextAt;
namespace keys = testing::keys;

// The corners of the double frame. Where plain char is signed these values are negative, so the
// tests cast them to std::uint8_t before comparing them with what page.Char gives.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
// 25 characters, counting the blank at each end. With the two corners that makes 27 columns, the
// width the window has even when its text is shorter.
constexpr std::string_view kPrompt = " Press <Esc> to continue ";

class MessageWindowTest : public ::testing::Test {
 protected:
  // InitVideo runs before InitWindows, since the window code works with the adapter that InitVideo
  // has found.
  MessageWindowTest() : session_(host_, files, VgaColourProfile()) {
    InitVideo();
    InitWindows(0x07, true);
  }
  // Shows the message, answering its wait with Esc; returns the screen shown during the wait.
  DisplayedPage Show(std::int16_t row, std::string_view text, bool refused = false) {
    // The keys are queued before the call because ShowMessage returns only once its wait has been
    // answered. A refused window first shows an error box, which takes one key of its own, hence
    // the Enter ahead of the Esc.
    if (refused) host_.Type({keys::kEnter});
    host_.Type({keys::kEsc});
    ShowMessage(row, text);
    // By now ShowMessage has closed its window, so the live screen no longer has it. The host's
    // last recorded screen is the one from the wait.
    return host_.LastScreen();
  }
  // Members are built in the order they are declared, so host_ and files must stay above session_,
  // which is constructed from them.
  testing::ScriptedHost host_;
  testing::FileDouble files;
  MachineSession session_;
};

// The text has 32 characters, 34 with a blank on each side and 36 with the frame. Centred in 80
// columns, that gives columns 22 to 57, and the four rows are 12 to 15: border, text, blank row,
// border with the prompt.
TEST_F(MessageWindowTest, OneLineNoticeGeometry) {
  const DisplayedPage before = LiveScreen();
  const DisplayedPage page = Show(12, "There are no databases to delete");
  // page.Char counts rows and columns from 0, while AttrAt and TextAt count from 1. So (11, 21)
  // here is row 12, column 22.
  EXPECT_EQ(page.Char(11, 21), static_cast<std::uint8_t>(kTopLeft));
  EXPECT_EQ(page.Char(11, 56), static_cast<std::uint8_t>(kTopRight));
  EXPECT_EQ(page.Char(14, 21), static_cast<std::uint8_t>(kBottomLeft));
  EXPECT_EQ(page.Char(14, 56), static_cast<std::uint8_t>(kBottomRight));
  EXPECT_EQ(AttrAt(page, 11, 57), 0x07);
  EXPECT_EQ(AttrAt(page, 16, 22), 0x07);
  EXPECT_EQ(TextAt(page, 13, 23, 34), " There are no databases to delete ");
  EXPECT_EQ(TextAt(page, 14, 23, 34), std::string(34, ' '));
  // The prompt is centred on the bottom border: 36 columns less 25 leaves 11, of which 5 go to the
  // left, so it starts at column 27 with the border line showing on both sides.
  EXPECT_EQ(TextAt(page, 15, 26, 27), std::string("\xCD") + std::string(kPrompt) + "\xCD");
  for (int col : {22, 24, 40, 57}) {
    EXPECT_EQ(AttrAt(page, 13, col), 0x1F);
    EXPECT_EQ(AttrAt(page, 15, col), 0x1F);
  }
  EXPECT_EQ(LiveScreen(), before);
  EXPECT_EQ(WindowCount(), 0);
}

// With no text the prompt sets the width: 25 + 2 corners = 27 columns, 26 to 52. The bottom row is
// then corner, prompt, corner, with no border line left between them.
TEST_F(MessageWindowTest, EmptyTextGivesTheNarrowestWindow) {
  const DisplayedPage page = Show(5, "");
  EXPECT_EQ(TextAt(page, 5, 25, 1), " ");
  EXPECT_EQ(page.Char(4, 25), static_cast<std::uint8_t>(kTopLeft));
  EXPECT_EQ(page.Char(4, 51), static_cast<std::uint8_t>(kTopRight));
  EXPECT_EQ(TextAt(page, 6, 27, 25), std::string(25, ' '));
  EXPECT_EQ(TextAt(page, 8, 26, 27), std::string(1, kBottomLeft) + std::string(kPrompt) + kBottomRight);
  EXPECT_EQ(TextAt(page, 9, 26, 1), " ");
}

// Pieces are parted by two spaces. Rows 2 to 10 hold pieces 1 to 9, and the tenth and last text
// line, row 11, holds piece 12, so pieces 10 and 11 are not to be seen there.
TEST_F(MessageWindowTest, TwelvePiecesShowTenLines) {
  const DisplayedPage page = Show(1, "1  2  3  4  5  6  7  8  9  10  11  12");
  // Ten lines and a blank row between the borders: rows 1 to 13.
  EXPECT_EQ(page.Char(0, 25), static_cast<std::uint8_t>(kTopLeft));
  EXPECT_EQ(page.Char(12, 25), static_cast<std::uint8_t>(kBottomLeft));
  EXPECT_EQ(TextAt(page, 2, 38, 3), " 1 ");
  EXPECT_EQ(TextAt(page, 10, 38, 3), " 9 ");
  EXPECT_EQ(TextAt(page, 11, 37, 4), " 12 ");
  EXPECT_EQ(TextAt(page, 12, 27, 25), std::string(25, ' '));
}

// A window of n text lines is n + 3 rows high. For "a  b  c" that is 6 rows, so the lowest top row
// is 18 (18 + 5 = 23) and rows 19 and 20 are pulled up to it. Rows 0, -5 and 23 go to row 1
// instead of the nearest row that fits.
TEST_F(MessageWindowTest, RowIsClampedSoTheWindowEndsByRow23) {
  struct Case {
    std::int16_t row;
    std::string text;
    int top;
  };
  for (const Case& c : {Case{0, "x", 1}, Case{-5, "x", 1}, Case{23, "x", 1}, Case{22, "x", 20}, Case{20, "a  b  c", 18},
                        Case{19, "a  b  c", 18}, Case{18, "a  b  c", 18}}) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << ", text " << c.text);
    const DisplayedPage page = Show(c.row, c.text);
    EXPECT_EQ(page.Char(c.top - 1, 25), static_cast<std::uint8_t>(kTopLeft));
    // A window at row 1 has no screen row above it to look at.
    if (c.top > 1) {
      EXPECT_EQ(AttrAt(page, c.top - 1, 27), 0x07);
    }
  }
}

// An Esc with more keys behind it is passed over, so the third case needs a second Esc. The key
// 0x1B00 arrives as a 0 followed by 27, and that 27 ends the wait like an Esc. That no keys are
// left shows the wait ended on the last one and not before.
TEST(MessageWindowWaitTest, OnlyAnEscWithNothingWaitingEndsTheWait) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;
  };
  const std::vector<Case> cases = {
      {"Esc", {keys::kEsc}},
      {"other keys first", {keys::Char('a'), keys::kEnter, keys::kF1, keys::kEsc}},
      {"Esc typed ahead of others", {keys::kEsc, keys::Char('x'), keys::kEsc}},
      {"extended key whose second code is 27", {0x1B00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedHost host;
    testing::FileDouble files;
    MachineSession session(host, files);
    InitVideo();
    InitWindows(0x07, true);
    // All keys are queued before the message is shown, which is what puts keys behind the first
    // Esc in the typed-ahead case.
    for (std::uint16_t key : c.keys) host.Type({key});
    ShowMessage(12, "Wait");
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(WindowCount(), 0);
  }
}

// Thirty windows fill the stack, so the message's own window is refused. The text is still written
// at row 13, the prompt goes to the window that is on top, and the close at the end takes that
// window away, leaving 29.
TEST_F(MessageWindowTest, RefusedWindowStillShowsTheTextAndClosesTheOneBelow) {
  for (int k = 0; k < 30; ++k) OpenWindow(1, 21, 4, 40, 0x2F, 0x2E, 2);
  // A key for the "Too many Windows!" box, then Esc for the wait.
  const DisplayedPage page = Show(12, "There are no databases to delete", true);
  EXPECT_EQ(host_.keys_left(), 0u);
  EXPECT_EQ(TextAt(page, 13, 24, 32), "There are no databases to delete");
  // The top window covers columns 21 to 60. The 25 characters of the prompt leave 15 columns, 7 of
  // them on the left, so it starts at column 28.
  EXPECT_EQ(TextAt(page, 4, 28, 25), kPrompt);  // in the bottom border of the top window
  EXPECT_EQ(WindowCount(), 29);
  // The text outlives the close: the window closed covered rows 1 to 4, and giving those back does
  // not touch row 13.
  EXPECT_EQ(TextAt(LiveScreen(), 13, 24, 32), "There are no databases to delete");
}

}  // namespace
}  // namespace dbdel
