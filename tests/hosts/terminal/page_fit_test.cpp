#include "hosts/terminal/page_fit.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "main/run_dbdel.h"
#include "pc/dos_files.h"
#include "support/files.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

// A 25 x 80 page of blanks in attr, with text on the given rows (0-based).
DisplayedPage PageWithRows(std::initializer_list<int> text_rows, int cursor_row, std::uint8_t attr = 0x1F) {
  DisplayedPage page;
  // A cell is two bytes, the character and then its attribute, stored row by row, so cell (row,
  // col) starts at (row * 80 + col) * 2.
  page.cells.assign(25 * 80 * 2, 0);
  for (std::size_t i = 0; i < page.cells.size(); i += 2) {
    page.cells[i] = ' ';
    page.cells[i + 1] = attr;
  }
  // One character is enough to make a row count as text. Row 1 gets its X at byte (80 + 33) * 2 =
  // 226.
  for (const int row : text_rows) page.cells[static_cast<std::size_t>(row * 80 + 33) * 2] = 'X';
  page.cursor_row = cursor_row;
  page.cursor_col = 0;
  return page;
}

TEST(PageFit, RowsShownOnEachTerminal) {
  struct Case {
    const char* name;
    DisplayedPage page;
    int term_rows, term_cols;
    std::optional<int> first_row;
  };
  // Row 25 has text here, so the page fits 24 rows only if row 1 counts as blank. NUL characters
  // and another colour must not stop that.
  DisplayedPage nul_blanks = PageWithRows({1, 24}, 7);
  for (int col = 0; col < 80; ++col) {  // row 1 of NUL characters in another colour
    nul_blanks.cells[static_cast<std::size_t>(col) * 2] = 0;
    nul_blanks.cells[static_cast<std::size_t>(col) * 2 + 1] = 0x4E;
  }
  // The expected value is the 0-based page row on the terminal's top line: 0 for rows 1 on, 1 for
  // rows 2-25. With 24 rows, the row left off must hold neither text nor the cursor; when both
  // edge rows are in use, or the terminal is smaller still, there is no answer.
  const Case cases[] = {
      {"selection screen, 80 x 25", PageWithRows({1, 7, 24}, 7), 25, 80, 0},
      {"selection screen, larger terminal", PageWithRows({1, 7, 24}, 7), 30, 100, 0},
      {"selection screen, 80 x 24: rows 2-25", PageWithRows({1, 7, 24}, 7), 24, 80, 1},
      {"row 1 of blanks in any colour", nul_blanks, 24, 80, 1},
      {"the final clear: cursor on row 1, rows 1-24", PageWithRows({}, 0, 0x07), 24, 80, 0},
      {"fatal report: rows 2-25", PageWithRows({1, 17, 22, 24}, 23), 24, 120, 1},
      {"text on row 1, row 25 blank: rows 1-24", PageWithRows({0, 12}, 5), 24, 80, 0},
      {"text on row 1 and row 25", PageWithRows({0, 24}, 5), 24, 80, std::nullopt},
      {"cursor on row 1, text on row 25", PageWithRows({24}, 0), 24, 80, std::nullopt},
      {"text on row 1, cursor on row 25", PageWithRows({0}, 24), 24, 80, std::nullopt},
      {"two rows short", PageWithRows({}, 5), 23, 80, std::nullopt},
      {"one column short", PageWithRows({}, 5), 25, 79, std::nullopt},
      {"one column short, 24 rows", PageWithRows({}, 5), 24, 79, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstRowShown(c.page, c.term_rows, c.term_cols), c.first_row) << c.name;
  }
}

TEST(PageFit, PageRowsMoveTheCursorWithThem) {
  DisplayedPage page = PageWithRows({1, 24}, 7);
  page.cursor_col = 9;
  page.cursor_visible = false;
  const DisplayedPage part = PageRows(page, 1, 24);
  EXPECT_EQ(part.rows, 24);
  EXPECT_EQ(part.cols, 80);
  ASSERT_EQ(part.cells.size(), 24u * 80u * 2u);
  // Page rows 1 and 24 hold the text, so they must turn up as the first and last rows of the part.
  EXPECT_EQ(part.Char(0, 33), 'X');
  EXPECT_EQ(part.Char(23, 33), 'X');
  // The very last attribute byte shows that the copy reaches the end and keeps characters and
  // attributes paired.
  EXPECT_EQ(part.Attr(23, 79), 0x1F);
  // Page row 7 less the first row shown, 1, is 6.
  EXPECT_EQ(part.cursor_row, 6);
  EXPECT_EQ(part.cursor_col, 9);
  EXPECT_FALSE(part.cursor_visible);
}

// The notice names the size the page on show needs: 80 x 24 while its first
// or last row could be left off, else 80 x 25.
TEST(PageFit, TheNoticeNamesTheSizeThePageNeeds) {
  const std::pair<DisplayedPage, const char*> cases[] = {
      {PageWithRows({1, 7, 24}, 7), "80 x 24"},  // the selection screen: row 1 blank
      {PageWithRows({0, 12}, 5), "80 x 24"},     // row 25 blank
      {PageWithRows({0, 24}, 5), "80 x 25"},     // text on both
      {PageWithRows({24}, 0), "80 x 25"},        // the cursor on row 1, text on row 25
  };
  for (const auto& [page, size] : cases) {
    // The size is made a std::string because == between two character pointers would compare
    // addresses, not text.
    EXPECT_EQ(RowsNeeded(page), std::string(size) == "80 x 24" ? 24 : 25) << size;
    // At 60 columns the first line comes to 58 characters. Adding " or" would make 61, so the
    // break falls before it.
    const std::vector<std::string> lines = SmallTerminalNotice(page, 60, 20);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Please make the terminal at least " + std::string(size) + " (it is 60 x 20),",
                                        "or press Ctrl+C to quit."}));
  }
}

// On every terminal from 20 x 5 up, the whole notice is there, Ctrl+C
// included, within the terminal's rows and clear of its last column.
TEST(PageFit, TheNoticeFitsEverySmallTerminal) {
  // One page needs 24 rows and the other 25, so at 80 x 24 the first is skipped below while the
  // second still gets its notice.
  for (const DisplayedPage& page : {PageWithRows({1, 7, 24}, 7), PageWithRows({0, 24}, 5)}) {
    const int need = RowsNeeded(page);
    for (int cols = 20; cols <= 100; ++cols) {
      for (int rows = 5; rows <= 25; ++rows) {
        if (cols >= 80 && rows >= need) continue;  // these show the page
        const std::vector<std::string> lines = SmallTerminalNotice(page, cols, rows);
        const std::string where = std::to_string(cols) + " x " + std::to_string(rows);
        EXPECT_LE(lines.size(), static_cast<std::size_t>(rows)) << where;
        std::string text;
        for (const std::string& line : lines) {
          EXPECT_LT(line.size(), static_cast<std::size_t>(cols)) << where;
          text += (text.empty() ? "" : " ") + line;
        }
        // Joining the lines with single spaces must give back the whole sentence, so a break may
        // replace a space but may not split or lose a word.
        EXPECT_EQ(text, "Please make the terminal at least 80 x " + std::to_string(need) + " (it is " + where +
                            "), or press Ctrl+C to quit.");
      }
    }
  }
}

TEST(PageFit, TheNoticeBreaksBetweenWordsAndKeepsSizesWhole) {
  const DisplayedPage full = PageWithRows({0, 24}, 5);
  // Twenty columns leave 19 for text. "80 x 25 (it is 20 x" would just fit, but it would split the
  // second size, so "20 x 5" moves whole to the next line. The result fills all five rows.
  EXPECT_EQ(SmallTerminalNotice(full, 20, 5),
            (std::vector<std::string>{"Please make the", "terminal at least", "80 x 25 (it is", "20 x 5), or press",
                                      "Ctrl+C to quit."}));
  // The whole sentence is 84 characters here, which fits the 99 columns in use.
  EXPECT_EQ(SmallTerminalNotice(full, 100, 20),
            (std::vector<std::string>{
                "Please make the terminal at least 80 x 25 (it is 100 x 20), or press Ctrl+C to quit."}));
  // Narrower than a word: each line is cut at the terminal's edge.
  for (const std::string& line : SmallTerminalNotice(full, 4, 30)) EXPECT_LE(line.size(), 3u) << line;
}

// Every screen of the program's runs leaves row 1 or row 25 free, so that an
// 80 x 24 terminal shows each of them whole.
TEST(PageFit, EveryScreenOfTheProgramFitsATerminalOneRowShort) {
  namespace keys = testing::keys;
  testing::RecordFileImage wrong_size;
  wrong_size.record_size = 16;
  wrong_size.records = {testing::DbEntry("ALPHA")};
  int writes = 0;
  int opens = 0;
  struct Case {
    const char* name;
    testing::Bytes list;  // empty: no DBList
    bool control;
    testing::FaultRule fault;
    std::initializer_list<std::uint16_t> keys;
    const char* shown;  // a text that one of the screens shows
  };
  const Case cases[] = {
      {"a removal",
       testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}),
       true,
       nullptr,
       {keys::kDown, keys::kEnter, keys::Char('y')},
       "Are you sure you want to?"},
      {"the question answered no",
       testing::DbListOf({"ALPHA"}),
       true,
       nullptr,
       {keys::kEnter, keys::Char('n')},
       "(Y/N)"},
      {"nothing to delete", {}, true, nullptr, {keys::kEsc}, "There are no databases to delete"},
      {"no CONTROL",
       testing::DbListOf({"ALPHA"}),
       false,
       nullptr,
       {keys::kEsc, keys::kPause, keys::kEsc},
       "The Control File is not on the disk"},
      {"a broken list: the fatal report", wrong_size.Build(), true, nullptr, {keys::kEnter}, "1003:"},
      {"the retry question",
       testing::DbListOf({"ALPHA"}),
       true,
       [&](const testing::FileCallRecord& call) {
         return call.op == testing::FileOp::Open && ++opens == 4 ? EACCES : 0;
       },
       {keys::Char('y'), keys::kEsc},
       "Do you wish to try again?"},
      {"a failed removal: the fatal report over the list",
       testing::DbListOf({"ALPHA", "BRAVO"}),
       true,
       [&](const testing::FileCallRecord& call) {
         return call.op == testing::FileOp::Write && ++writes == 1 ? EIO : 0;
       },
       {keys::kEnter, keys::Char('y'), keys::kEnter},
       "See REDAZAV.ERR for more information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    if (c.control) testing::WriteFileBytes("CONTROL", testing::ControlBytes(15, 1, 0x1F, 0x70));
    if (!c.list.empty()) testing::WriteFileBytes("DBList", c.list);
    testing::FileDouble files;
    files.FailWhen(c.fault);
    testing::ScriptedHost host(c.keys);
    NoRemovalRecorder unrecorded;
    RunDbdel(host, files, unrecorded);
    EXPECT_EQ(host.keys_left(), 0u);
    bool seen = false;
    for (std::size_t i = 0; i < host.screens().size(); ++i) {
      const DisplayedPage& page = host.screens()[i];
      EXPECT_TRUE(FirstRowShown(page, 24, 80)) << "screen " << i;
      for (int row = 1; row <= page.rows; ++row) seen |= testing::RowText(page, row).find(c.shown) != std::string::npos;
    }
    EXPECT_TRUE(seen) << "no screen shows " << c.shown;
  }
}

}  // namespace
}  // namespace dbdel
