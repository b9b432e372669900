// The fatal error report: REDAZAV.ERR's lines, the box and where it stands
// on the screen, the tone, the key wait, the hook, and the box geometry.
#include "report/fatal_report.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/console.h"
#include "records/record_file.h"
#include "records/record_test_helpers.h"
#include "support/screen_reading.h"

namespace dbdel {
namespace {

using testing::AttrAt;
using testing::Bytes;
using testing::EndStatus;
using testing::LiveScreen;
using testing::Pc;
using testing::ReadFileBytes;
using testing::TextAt;
using testing::WriteFileBytes;

// The text follows the error number both in the file, after the word Error, and in the box. It is
// 56 characters long, which the blanks counted in the box tests depend on.
constexpr const char* kDetail = ": Run REZorev without the /E- option for debugging info.";

std::string ReportText() {
  // The bytes are taken with their CR LF pairs, so the comparisons cover the line ends too.
  const Bytes bytes = ReadFileBytes("REDAZAV.ERR");
  return std::string(bytes.begin(), bytes.end());
}

// Covers the screen with 'x' in yellow on blue, so that what the report leaves alone shows.
void FillScreen() {
  ConsoleSetTextAttr(0x1E);
  // One cell short of the full 2000, so the cursor doesn't run past the end of the screen. Row 25,
  // column 80 therefore stays blank, as the box test expects.
  ConsoleWrite(std::string(80 * 25 - 1, 'x'));
  ConsoleGotoXY(1, 1);
}

TEST(ErrorReportFileTest, HoldsTheReportLines) {
  struct Case {
    const char* name;
    std::int32_t record;
    std::uint16_t error;
    LocalTime now;
    std::string expected;
  };
  // The times show that hours, minutes and seconds, and the month and day, are printed without
  // leading zeros; the fourth value of each time is not printed. The report without a name has no
  // File and no Record line, while record -1 with a name is printed as it is.
  const Case cases[] = {
      {"DBList",
       7,
       100,
       {2026, 3, 7, 6, 14, 5, 9, 0},
       std::string("Zazer Eruzav Fatal Error generated at  14:5:9 3/7/2026\r\n\r\n") + "Error 100" + kDetail +
           "\r\n\r\nAddress: 0000:0000\r\nFile: DBList\r\nRecord: 7\r\n"},
      {"",
       0,
       1005,
       {1999, 12, 31, 5, 9, 5, 7, 0},
       std::string("Zazer Eruzav Fatal Error generated at  9:5:7 12/31/1999\r\n\r\n") + "Error 1005" + kDetail +
           "\r\n\r\nAddress: 0000:0000\r\n"},
      {"db",
       -1,
       65535,
       {1980, 1, 1, 2, 0, 0, 0, 0},
       std::string("Zazer Eruzav Fatal Error generated at  0:0:0 1/1/1980\r\n\r\n") + "Error 65535" + kDetail +
           "\r\n\r\nAddress: 0000:0000\r\nFile: db\r\nRecord: -1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Pc pc;
    pc.host.SetNow(c.now);
    WriteFileBytes("REDAZAV.ERR", Bytes(1000, 'z'));  // replaced, not extended
    // FatalError doesn't return: it ends the program with status 0, which EndStatus catches so
    // that the test can go on to read the file.
    EXPECT_EQ(EndStatus([&] { FatalError({c.error, c.record, c.name}); }), 0);
    EXPECT_EQ(ReportText(), c.expected);
  }
}

TEST(ErrorReportFileTest, AFailedReadOfDBListEndsInTheReport) {
  Pc pc;
  pc.host.SetNow({2026, 3, 7, 6, 14, 5, 9, 0});
  testing::RecordFileImage image;
  image.records = {testing::DbEntry("Sales")};
  WriteFileBytes("DBList", image.Build());
  ASSERT_FALSE(InitRecordFiles());
  RecordFile f;
  ASSERT_FALSE(OpenRecordFile(f, "DBList", 15).failure);
  std::vector<std::uint8_t> record(15);
  // Record 7 would start at byte 7 * 15 = 105, far past the end of a file with one record after
  // its header.
  const RecordFileResult failure = GetRecord(f, 7, record);
  // This must be an ASSERT, as the next step dereferences the failure.
  ASSERT_TRUE(failure);
  EXPECT_EQ(EndStatus([&] { FatalError(*failure); }), 0);
  EXPECT_EQ(ReportText(), std::string("Zazer Eruzav Fatal Error generated at  14:5:9 3/7/2026\r\n\r\nError 100") +
                              kDetail + "\r\n\r\nAddress: 0000:0000\r\nFile: DBList\r\nRecord: 7\r\n");
  // Sixty columns hold the 3 digits, the 56 characters of text and one blank after them.
  EXPECT_EQ(TextAt(LiveScreen(), 20, 8, 60), std::string("100") + kDetail + " ");
}

TEST(ErrorBoxTest, StandsInItsPlacesOverTheScreen) {
  Pc pc;
  FillScreen();
  EXPECT_EQ(EndStatus([] { FatalError({100, 7, "DBList"}); }), 0);
  const DisplayedPage screen = LiveScreen();

  struct Place {
    int row, col;
    std::string text;
  };
  const std::string rule(69, '\xCD');
  // The box covers columns 5 to 75 of rows 18 to 23. Each full row adds up to 80, such as row 18
  // with 4 + 1 + 23 + 20 + 26 + 1 + 5, and inside the frame there are 69 columns, as in row 20
  // with 2 + 3 + 56 + 8.
  const Place places[] = {
      {17, 1, std::string(80, 'x')},
      {18, 1, "xxxx\xC9" + std::string(23, '\xCD') + " Zazer Eruzav Error " + std::string(26, '\xCD') + "\xBBxxxxx"},
      {19, 1, "xxxx\xBA" + std::string(69, ' ') + "\xBAxxxxx"},
      {20, 5, "\xBA  100" + std::string(kDetail) + std::string(8, ' ') + "\xBA"},
      {21, 5, "\xBA" + std::string(69, ' ') + "\xBA"},
      {22, 5, "\xBA" + std::string(15, ' ') + "See REDAZAV.ERR for more information" + std::string(18, ' ') + "\xBA"},
      {23, 1, "xxxx\xC8" + rule + "\xBCxxxxx"},
      {24, 1, std::string(80, ' ')},
      {25, 1, std::string(79, 'x') + " "},
  };
  for (const Place& p : places)
    EXPECT_EQ(TextAt(screen, p.row, p.col, static_cast<int>(p.text.size())), p.text) << p.row;

  struct Colour {
    int row, col;
    std::uint8_t attr;
  };
  // The cells at columns 4 and 76 lie just outside the frame and must keep the fill's 0x1E. Row 24
  // is cleared in 0x07, light grey on black, and not in the box's colours.
  const Colour colours[] = {
      {18, 5, 0x0F},  {18, 29, 0x0F}, {18, 75, 0x0F},
      {20, 8, 0x0F},  {22, 21, 0x0F}, {21, 40, 0x0E},  // cleared on black, keeping the text colour it found
      {23, 75, 0x0F}, {18, 4, 0x1E},  {18, 76, 0x1E},
      {24, 1, 0x07},  {24, 80, 0x07}, {25, 1, 0x1E},
  };
  for (const Colour& c : colours) EXPECT_EQ(AttrAt(screen, c.row, c.col), c.attr) << c.row << "," << c.col;
  // The cursor fields count from 0 while TextAt counts from 1, so 23 and 0 mean row 24, column 1,
  // the start of the row cleared below the box.
  EXPECT_EQ(screen.cursor_row, 23);
  EXPECT_EQ(screen.cursor_col, 0);
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{1, 1, 80, 25}));

  // While it waits for the key, the box is on show and row 24 is not yet cleared.
  const DisplayedPage& waiting = pc.host.LastScreen();
  EXPECT_EQ(TextAt(waiting, 22, 21, 36), "See REDAZAV.ERR for more information");
  EXPECT_EQ(TextAt(waiting, 24, 1, 3), "xxx");
}

TEST(ErrorBoxTest, SaysSoWhenTheReportFileIsALink) {
  struct Case {
    const char* what;
    bool target_exists;
  };
  const Case cases[] = {{"link to a file", true}, {"dangling link", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (c.target_exists) WriteFileBytes("target", Bytes{'k', 'e', 'e', 'p'});
    // The report must not be written through the link: an existing target keeps its contents and a
    // missing one is not created.
    std::filesystem::create_symlink("target", "REDAZAV.ERR");
    EXPECT_EQ(EndStatus([] { FatalError({100, 7, "DBList"}); }), 0);
    const DisplayedPage screen = LiveScreen();
    // This message has 39 characters against the usual 36, so it starts one column further left:
    // 14 + 39 + 16 = 69.
    EXPECT_EQ(TextAt(screen, 22, 6, 69),
              std::string(14, ' ') + "Could not create error file REDAZAV.ERR" + std::string(16, ' '));
    EXPECT_EQ(TextAt(screen, 20, 8, 3), "100");
    EXPECT_TRUE(std::filesystem::is_symlink("REDAZAV.ERR"));
    if (c.target_exists) {
      EXPECT_EQ(ReadFileBytes("target"), (Bytes{'k', 'e', 'e', 'p'}));
    } else {
      EXPECT_FALSE(testing::FileThere("target"));
    }
  }
}

TEST(FatalErrorTest, SoundsTheToneThenWaitsForAnyOneKey) {
  const std::uint16_t keys[] = {testing::keys::kEnter, testing::keys::Char('x'), testing::keys::kF1, testing::keys::kUp,
                                testing::keys::AltCode(0)};
  for (std::uint16_t key : keys) {
    SCOPED_TRACE(key);
    testing::TempDir dir;
    // The second key is there to be left alone. With keys_read at 1 below, function and arrow keys
    // too end the wait as a single key.
    testing::ScriptedHost host{key, testing::keys::Char('z')};
    testing::FileDouble files;
    MachineSession session(host, files);
    EXPECT_EQ(EndStatus([] { FatalError({101, 1, "DBList"}); }), 0);
    EXPECT_EQ(host.keys_read(), 1u);
    ASSERT_EQ(host.tones().size(), 2u);
    EXPECT_EQ(host.tones()[0].hz, 220);
    // A tone of 0 Hz turns the sound off, 200 ms after it began.
    EXPECT_EQ(host.tones()[1].hz, 0);
    EXPECT_EQ(host.tones()[1].at_ms - host.tones()[0].at_ms, 200);
    EXPECT_EQ(host.sleeps(), std::vector<int>{200}) << "a waiting key ends the wait at once";
  }
}

TEST(FatalErrorTest, HookRunsAfterTheKeyAndASecondErrorEndsAtOnce) {
  Pc pc;
  std::size_t keys_at_hook = 0;
  bool active_at_hook = false;
  DisplayedPage screen_at_hook;
  FatalErrorHook() = [&] {
    keys_at_hook = pc.host.keys_read();
    active_at_hook = FatalReportActive();
    screen_at_hook = LiveScreen();
    // With the first report removed, a second one would show up as a new file. The screen is
    // copied just before for the same purpose, to reveal a second box.
    std::filesystem::remove("REDAZAV.ERR");
    // This nested call leaves the hook by ending the program, and the EndStatus around the outer
    // call receives that end.
    FatalError({101, 3, "DBList"});
  };
  EXPECT_EQ(EndStatus([] { FatalError({100, 7, "DBList"}); }), 0);
  EXPECT_EQ(keys_at_hook, 1u);
  EXPECT_TRUE(active_at_hook);
  EXPECT_EQ(pc.host.tones().size(), 2u) << "one tone only";
  EXPECT_FALSE(testing::FileThere("REDAZAV.ERR")) << "no second report file";
  EXPECT_EQ(LiveScreen(), screen_at_hook) << "no second box";
}

TEST(FatalErrorTest, EndsAfterAHookThatReturns) {
  Pc pc;
  int calls = 0;
  FatalErrorHook() = [&] { ++calls; };
  // A hook may simply return: FatalError still ends the program afterwards, having called it once.
  EXPECT_EQ(EndStatus([] { FatalError({1003, 0, "DBList"}); }), 0);
  EXPECT_EQ(calls, 1);
}

TEST(FatalErrorTest, EverySessionStartsWithoutAHook) {
  {
    Pc pc;
    FatalErrorHook() = [] {};
    EXPECT_EQ(EndStatus([] { FatalError({100, 7, "DBList"}); }), 0);
    // The mark outlives the report that set it, and it is the new session below that clears both
    // the mark and the hook.
    EXPECT_TRUE(FatalReportActive());
  }
  Pc pc;
  EXPECT_FALSE(FatalErrorHook());
  EXPECT_FALSE(FatalReportActive());
}

TEST(ReportBoxTest, CentresAndInsets) {
  struct Offset {
    std::int16_t size, low, high, expected;
  };
  // The values agree with half the span, high - low + 1, less half the size, each half cut on its
  // own. For 39 in 1 to 66 that is 33 - 19 = 14, where halving the difference of 27 would give 13.
  const Offset offsets[] = {
      {20, 5, 75, 25},       {36, 1, 66, 15}, {39, 1, 66, 14}, {70, 1, 80, 5},
      {5, 1, 25, 10},        {3, 1, 2, 0},    {-3, 1, 10, 6},  // division truncates toward zero
      {0, -32768, 32767, 0},                                   // the span wraps to 0 in 16 bits
  };
  for (const Offset& o : offsets)
    EXPECT_EQ(CentreOffset(o.size, o.low, o.high), o.expected) << o.size << " " << o.low << " " << o.high;

  // Right and Bottom belong to the box: a width of 70 gives columns 5 to 75, which is 71 columns,
  // and a height of 5 gives six rows.
  EXPECT_EQ(CentreBox(70, 5), (BoxRect{5, 18, 75, 23}));
  EXPECT_EQ(CentreBox(20, 3), (BoxRect{30, 19, 50, 22}));

  struct Inset {
    BoxRect outer;
    std::uint8_t frame;
    BoxRect inner;
  };
  // A framed box gives up two columns on each side and its top row. The bottom row goes too once
  // Bottom is at least 3 more than Top, as with rows 5 to 8, which leave 6 and 7.
  const Inset insets[] = {
      {{5, 18, 75, 23}, 15, {7, 19, 73, 22}},
      {{5, 18, 75, 23}, 0, {5, 18, 75, 23}},  // no frame: the whole box is for text
      {{10, 5, 30, 6}, 15, {12, 6, 28, 6}},   // too low to lose its bottom row
      {{10, 5, 30, 7}, 15, {12, 6, 28, 7}},
      {{10, 5, 30, 8}, 15, {12, 6, 28, 7}},
  };
  for (const Inset& i : insets) {
    ReportBox box;
    // The last argument is false, so the box is worked out but not shown; no Pc is set up in this
    // test.
    MakeReportBox(box, "T", i.outer, 14, 0, i.frame, false);
    EXPECT_EQ(box.Outer, i.outer);
    EXPECT_EQ(box.Inner, i.inner) << int{i.outer.Bottom};
    EXPECT_EQ(box.Title, "T");
  }
}

TEST(ReportBoxTest, ShowingLeavesTheWindowOnTheTextArea) {
  Pc pc;
  FillScreen();
  ReportBox framed;
  MakeReportBox(framed, "AB", {1, 1, 10, 4}, 14, 1, 15, true);
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{3, 2, 8, 3}));
  // The cursor is counted within the window, so 1, 1 is column 3, row 2 of the screen.
  EXPECT_EQ(ConsoleWhereX(), 1);
  EXPECT_EQ(ConsoleWhereY(), 1);
  EXPECT_EQ(ConsoleTextAttr(), 0x1E) << "text colour on the background colour";
  DisplayedPage screen = LiveScreen();
  // The ten columns are a corner, one rule, the title with a blank on each side, three rules and a
  // corner; the x after them shows that nothing is drawn beyond.
  EXPECT_EQ(TextAt(screen, 1, 1, 11), "\xC9\xCD AB \xCD\xCD\xCD\xBBx");
  EXPECT_EQ(AttrAt(screen, 1, 1), 0x1F);
  EXPECT_EQ(TextAt(screen, 4, 1, 11), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBCx");

  ReportBox plain;
  // The frame colour 2 equals the background colour 2, and such a box has no frame, so the window
  // is the whole box.
  MakeReportBox(plain, "AB", {20, 10, 25, 12}, 14, 2, 2, true);
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{20, 10, 25, 12}));
  screen = LiveScreen();
  for (int row = 10; row <= 12; ++row)
    EXPECT_EQ(TextAt(screen, row, 19, 8), "x      x") << "cleared, no frame, no title";
  // The attribute is the background times 16 plus the text colour: 2 * 16 + 14 = 0x2E.
  EXPECT_EQ(AttrAt(screen, 11, 20), 0x2E);
}

}  // namespace
}  // namespace dbdel
