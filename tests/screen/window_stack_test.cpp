// The window stack: opening and closing give the screen, the console and the
// cursor back exactly; the three failures show the error box and change nothing.
#include "screen/window_stack.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "screen/video.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

using testing::AttrAt;
using testing::LiveScreen;
using testing::TextAt;
namespace keys = testing::keys;

// Taking the codes as ints lets the frame characters above 0x7F be listed without a cast at each
// place, which a braced list of char would need.
std::string Chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

// A screen with a different character and attribute in every row.
void PaintPattern() {
  // Row r gets the letter 'a' + r % 26 and the attribute 0x10 + r: row 5 is 'f' in 0x15. The
  // expected values in the tests below are worked out from this.
  for (std::uint8_t row = 1; row <= 25; ++row) {
    WriteAt(row, 1, static_cast<std::int16_t>(0x10 + row), std::string(80, static_cast<char>('a' + row % 26)));
  }
}

class WindowStackTest : public ::testing::Test {
 protected:
  // The profile is a parameter so that a derived fixture can run the same tests' setup on another
  // machine; TEST_F itself uses the default. session_ is built from host_ and files and so must
  // stay declared after them.
  explicit WindowStackTest(MachineProfile profile = VgaColourProfile()) : session_(host_, files, profile) {
    InitVideo();
    InitWindows(0x07, true);
  }
  testing::ScriptedHost host_;
  testing::FileDouble files;
  MachineSession session_;
};

TEST_F(WindowStackTest, InitWindowsMakesTheWholeScreenTheOutputArea) {
  InitWindows(0x1E, true);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 25, 1), std::string(80, ' '));
  EXPECT_EQ(AttrAt(page, 1, 1), 0x1E);
  EXPECT_EQ(AttrAt(page, 25, 80), 0x1E);
  EXPECT_EQ(ConsoleTextAttr(), 0x1E);
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(WindowCount(), 0);
  // With a count of 0 the top record stands for the screen itself. It is marked Fixed, and that is
  // what makes CloseWindow refuse it.
  EXPECT_TRUE(TopWindow().Fixed);
}

// InitVideo must come first here: it finds that this adapter needs the snow check, and InitWindows
// passes that on to the console.
TEST(WindowStackSnow, InitWindowsHandsTheSnowCheckToTheConsole) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files, ColourGraphicsProfile(3));
  InitVideo();
  InitWindows(0x07, false);
  EXPECT_TRUE(ConsoleCheckSnow());
}

// The arguments are row, column, height, width, text attribute, frame attribute and style. Height
// and width include the frame, so this window covers rows 12 to 15 and columns 22 to 57, with 34
// columns and 2 rows inside.
TEST_F(WindowStackTest, DoubleFrameWindowGeometry) {
  OpenWindow(12, 22, 4, 36, 0x1F, 0x1E, 3);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 12, 22, 36), Chars({0xC9}) + std::string(34, '\xCD') + Chars({0xBB}));
  for (int row : {13, 14}) {
    EXPECT_EQ(TextAt(page, row, 22, 36), Chars({0xBA}) + std::string(34, ' ') + Chars({0xBA}));
    EXPECT_EQ(AttrAt(page, row, 22), 0x1E);
    EXPECT_EQ(AttrAt(page, row, 23), 0x1F);
    EXPECT_EQ(AttrAt(page, row, 56), 0x1F);
    EXPECT_EQ(AttrAt(page, row, 57), 0x1E);
  }
  EXPECT_EQ(TextAt(page, 15, 22, 36), Chars({0xC8}) + std::string(34, '\xCD') + Chars({0xBC}));
  EXPECT_EQ(AttrAt(page, 12, 40), 0x1E);
  EXPECT_EQ(AttrAt(page, 11, 22), 0x07);
  EXPECT_EQ(AttrAt(page, 16, 22), 0x07);
  // ConsoleRect gives columns before rows: left, top, right, bottom. Output is confined to the
  // inside of the frame, so that scrolling text cannot overwrite the border.
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{23, 13, 56, 14}));
  EXPECT_EQ(ConsoleTextAttr(), 0x1F);
  EXPECT_EQ(CursorRow(), 13);
  EXPECT_EQ(CursorCol(), 23);
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_EQ(TopWindow().BottomRow, 15);
  EXPECT_EQ(TopWindow().RightCol, 57);
  // The cells under the window are saved with it, frame included: 4 * 36 cells of two bytes make
  // 288.
  EXPECT_EQ(TopWindow().SavedSize, 4 * 36 * 2);
}

// Style 0 has no border to leave room for, so the console area is the full 3 by 6 cells and the
// frame attribute 0x1E appears nowhere. Each row is read one cell further on both sides to see the
// pattern still standing there.
TEST_F(WindowStackTest, UnframedWindowIsItsWholeRectangle) {
  PaintPattern();
  OpenWindow(5, 10, 3, 6, 0x4F, 0x1E, 0);
  const DisplayedPage page = LiveScreen();
  for (int row = 5; row <= 7; ++row) {
    EXPECT_EQ(TextAt(page, row, 9, 8),
              std::string(1, static_cast<char>('a' + row)) + "      " + std::string(1, static_cast<char>('a' + row)));
    EXPECT_EQ(AttrAt(page, row, 10), 0x4F);
    EXPECT_EQ(AttrAt(page, row, 15), 0x4F);
  }
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{10, 5, 15, 7}));
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 10);
}

TEST_F(WindowStackTest, OpenThenCloseGivesEverythingBack) {
  PaintPattern();
  OpenWindow(2, 2, 20, 70, 0x2F, 0x2E, 2);
  // Moved away from the corner where opening put it, so that a close that merely goes to the
  // window's first cell would fail.
  SetCursorPos(9, 17);  // the outer window's cursor, to come back to
  const DisplayedPage screen = LiveScreen();
  const ConsoleRect window = ConsoleWindow();

  OpenWindow(6, 30, 5, 20, 0x4F, 0x4E, 3);
  // Makes sure the inner window did change the screen; without this the equality after the close
  // would prove little.
  EXPECT_NE(LiveScreen(), screen);
  CloseWindow();

  EXPECT_EQ(LiveScreen(), screen);
  EXPECT_EQ(ConsoleTextAttr(), 0x2F);
  EXPECT_EQ(ConsoleWindow(), window);
  EXPECT_EQ(CursorRow(), 9);
  EXPECT_EQ(CursorCol(), 17);
  EXPECT_EQ(WindowCount(), 1);

  const std::uint32_t free_before = HeapMaxAvail();
  CloseWindow();
  // The window's saved cells, 20 * 70 * 2 = 2800 bytes, go back to the heap and join the largest
  // free block again.
  EXPECT_EQ(HeapMaxAvail(), free_before + 20 * 70 * 2);
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(ConsoleTextAttr(), 0x07);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 1);
}

// In style 8 the left side is 0xDE, the right 0xDD, the top 0xDF and the bottom 0xDC, so two
// swapped positions change the result. Its corners repeat the side characters, which is why style
// 9, with 0xDD on the left and 0xDE on the right, is drawn as well.
TEST_F(WindowStackTest, FramePiecesGoWhereTheirPositionsSay) {
  // Style 8 has a different character in nearly every position.
  DrawBox(3, 3, 4, 5, 0x1F, 0x1E, 8);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 3, 3, 5), Chars({0xDE, 0xDF, 0xDF, 0xDF, 0xDD}));
  EXPECT_EQ(TextAt(page, 4, 3, 5), Chars({0xDE, ' ', ' ', ' ', 0xDD}));
  EXPECT_EQ(TextAt(page, 5, 3, 5), Chars({0xDE, ' ', ' ', ' ', 0xDD}));
  EXPECT_EQ(TextAt(page, 6, 3, 5), Chars({0xDE, 0xDC, 0xDC, 0xDC, 0xDD}));
  // Style 9 tells the left edge from the right one.
  DrawBox(10, 3, 3, 3, 0x1F, 0x1E, 9);
  EXPECT_EQ(TextAt(LiveScreen(), 11, 3, 3), Chars({0xDD, ' ', 0xDE}));
}

// Below two rows or two columns not even the inside is filled, with or without a frame style. From
// two cells up an unknown style does fill the inside, but it leaves the border cells as they were.
TEST_F(WindowStackTest, BoxesBelowTwoCellsAndUnknownStylesDrawNoFrame) {
  PaintPattern();
  const DisplayedPage before = LiveScreen();
  for (auto [height, width] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{0, 0}}) {
    DrawBox(4, 4, static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width), 0x1F, 0x1E, 3);
    DrawBox(4, 4, static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width), 0x1F, 0x1E, 0);
  }
  EXPECT_EQ(LiveScreen(), before);

  DrawBox(4, 4, 3, 4, 0x1F, 0x1E, 15);
  const DisplayedPage page = LiveScreen();
  EXPECT_EQ(TextAt(page, 4, 4, 4), "eeee");
  EXPECT_EQ(TextAt(page, 5, 4, 4), "f  f");
  // Row 5 of the pattern has the attribute 0x10 + 5. The border cell keeps it, while the cell next
  // to it has taken the box's 0x1F.
  EXPECT_EQ(AttrAt(page, 5, 4), 0x15);
  EXPECT_EQ(AttrAt(page, 5, 5), 0x1F);
  EXPECT_EQ(TextAt(page, 6, 4, 4), "gggg");
}

// The error boxes: rows 12 to 14 in F0h, the message and " Press a key" centred on row 13.
struct ErrorBoxCase {
  // The box is the text's width plus two columns on each side, so text_col is left + 2. For code 1
  // the text has 34 characters and starts at column 24, and the box runs from 22 to 59.
  std::uint8_t code;
  std::string text;
  int left, right, text_col;
};

TEST_F(WindowStackTest, ErrorBoxesShowTheirMessageThenGiveTheScreenBack) {
  PaintPattern();
  const DisplayedPage before = LiveScreen();
  for (const ErrorBoxCase& c : {ErrorBoxCase{1, "Not enough Heap space! Press a key", 22, 59, 24},
                                ErrorBoxCase{2, "Too many Windows! Press a key", 24, 56, 26},
                                ErrorBoxCase{3, "Fixed/Perm Mode! Press a key", 25, 56, 27}}) {
    SCOPED_TRACE(c.text);
    host_.Type({keys::kF1});  // an extended key: its leading 0 does not end the wait
    const std::size_t shown = host_.screens().size();
    WindowErrorBox(c.code);
    // One wait records one screen. The extended key's two codes must not lead to a second one, and
    // the assertion also keeps LastScreen from being a screen of the case before.
    ASSERT_EQ(host_.screens().size(), shown + 1);
    const DisplayedPage& box = host_.LastScreen();
    EXPECT_EQ(TextAt(box, 13, c.text_col, static_cast<int>(c.text.size())), c.text);
    for (int row = 12; row <= 14; ++row) {
      // The columns just outside the box still have the pattern's attribute, which pins its exact
      // width.
      EXPECT_EQ(AttrAt(box, row, c.left - 1), 0x10 + row);
      EXPECT_EQ(AttrAt(box, row, c.left), 0xF0);
      EXPECT_EQ(AttrAt(box, row, c.right), 0xF0);
      EXPECT_EQ(AttrAt(box, row, c.right + 1), 0x10 + row);
    }
    EXPECT_EQ(TextAt(box, 12, c.left, c.right - c.left + 1),
              std::string(static_cast<std::size_t>(c.right - c.left + 1), ' '));
    EXPECT_EQ(LiveScreen(), before);
    EXPECT_EQ(host_.keys_left(), 0u);
  }
  // Stops the test before the two entries are indexed. The beep is recorded as a tone of 100 Hz
  // followed by one of 0, which ends it.
  ASSERT_GE(host_.tones().size(), 2u);
  EXPECT_EQ(host_.tones()[0].hz, 100);
  EXPECT_EQ(host_.tones()[1].hz, 0);
  EXPECT_EQ(host_.sleeps().front(), 30);
}

// The windows overlap, so each one saves cells that belong to those below it. Closing them from
// the top down must therefore bring back the first pattern exactly.
TEST_F(WindowStackTest, ThirtyWindowsOpenAndTheThirtyFirstIsRefused) {
  PaintPattern();
  for (int k = 0; k < 30; ++k) {
    // k % 20 keeps the top row within 1 to 20, so the lowest window ends at row 23. The last one
    // starts at column 59 and ends at column 68, still on the screen.
    OpenWindow(static_cast<std::uint8_t>(1 + k % 20), static_cast<std::uint8_t>(1 + 2 * k), 4, 10,
               static_cast<std::int16_t>(0x20 + k), 0x1E, 2);
  }
  ASSERT_EQ(WindowCount(), 30);
  const DisplayedPage screen = LiveScreen();
  const ConsoleRect window = ConsoleWindow();
  const std::uint32_t heap = HeapMaxAvail();

  // The error box waits for a key, so one must be queued before the refused open.
  host_.Type({keys::kEnter});
  OpenWindow(5, 5, 10, 40, 0x4F, 0x4E, 3);
  EXPECT_EQ(TextAt(host_.LastScreen(), 13, 26, 29), "Too many Windows! Press a key");
  EXPECT_EQ(WindowCount(), 30);
  EXPECT_EQ(LiveScreen(), screen);
  EXPECT_EQ(ConsoleWindow(), window);
  EXPECT_EQ(ConsoleTextAttr(), 0x20 + 29);
  // The refusal comes without any memory being kept for the window that did not open.
  EXPECT_EQ(HeapMaxAvail(), heap);

  for (int k = 0; k < 30; ++k) CloseWindow();
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(TextAt(LiveScreen(), 1, 1), std::string(80, 'b'));
}

// The count has to stay at 0 and not go below it, and the fixed record stays on top, so a window
// can still be opened afterwards.
TEST_F(WindowStackTest, ClosingWithNoWindowOpenChangesNothing) {
  PaintPattern();
  SetCursorPos(7, 8);
  const DisplayedPage screen = LiveScreen();
  host_.Type({keys::Char('x')});
  CloseWindow();
  EXPECT_EQ(TextAt(host_.LastScreen(), 13, 27, 28), "Fixed/Perm Mode! Press a key");
  EXPECT_EQ(LiveScreen(), screen);
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(TopWindow().Fixed);
}

// The missing CONTROL's message comes before InitWindows; when its window is
// refused, its close is refused as well.
TEST(WindowStackStart, BeforeInitWindowsClosingIsRefused) {
  // The key is given to the constructor, ready for the box that the refused close will show.
  testing::ScriptedHost host{keys::Char('x')};
  testing::FileDouble files;
  MachineSession session(host, files);
  InitVideo();
  CloseWindow();
  EXPECT_EQ(TextAt(host.LastScreen(), 13, 27, 28), "Fixed/Perm Mode! Press a key");
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(TopWindow().Fixed);
}

// The heap is 287 bytes, one short of the 288 that a 4 by 36 window needs for its saved cells.
class SmallHeapTest : public WindowStackTest {
 protected:
  // Static because it is called to supply the base class's argument, before any part of this
  // object has been built.
  static MachineProfile SmallHeap() {
    MachineProfile p = VgaColourProfile();
    p.heap_bytes = 4 * 36 * 2 - 1;
    return p;
  }
  SmallHeapTest() : WindowStackTest(SmallHeap()) {}
};

TEST_F(SmallHeapTest, WindowThatDoesNotFitTheHeapIsRefused) {
  PaintPattern();
  const DisplayedPage screen = LiveScreen();
  host_.Type({keys::kEnter});
  OpenWindow(12, 22, 4, 36, 0x1F, 0x1E, 3);
  EXPECT_EQ(TextAt(host_.LastScreen(), 13, 24, 34), "Not enough Heap space! Press a key");
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(LiveScreen(), screen);
  // Still the full 287 bytes: nothing was taken from the heap before the refusal.
  EXPECT_EQ(HeapMaxAvail(), 4u * 36 * 2 - 1);
}

// The limit is inclusive: 287 bytes out of 287 fit. The key is queued after that first call, as
// the call that succeeds shows no box; the one that fails shows it and uses up the Enter.
TEST_F(SmallHeapTest, HeapHasRoomUpToTheLargestBlock) {
  EXPECT_TRUE(HeapHasRoom(4 * 36 * 2 - 1));
  host_.Type({keys::kEnter});
  EXPECT_FALSE(HeapHasRoom(4 * 36 * 2));
  EXPECT_EQ(host_.keys_left(), 0u);
}

// The saved cells would take 200 * 200 * 2 = 80000 bytes. Cut to 16 bits that is 14464, a size
// that could look as if it fitted, so the refusal must go by the full product.
TEST_F(WindowStackTest, WindowTooBigForItsSavedSizeIsRefused) {
  // 200 x 200 cells take more than the record's 16-bit saved size can count.
  const DisplayedPage screen = LiveScreen();
  host_.Type({keys::kEnter});
  OpenWindow(1, 1, 200, 200, 0x1F, 0x1E, 3);
  EXPECT_EQ(TextAt(host_.LastScreen(), 13, 24, 34), "Not enough Heap space! Press a key");
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(LiveScreen(), screen);
}

}  // namespace
}  // namespace dbdel
