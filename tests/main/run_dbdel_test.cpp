// Whole runs of the program on the scripted host, in a fresh directory with
// DBList and CONTROL made byte by byte: the screens shown and the bytes left
// on disk.
#include "main/run_dbdel.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "report/fatal_report.h"
#include "support/files.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;
using testing::Bytes;
using testing::ReadFileBytes;
using testing::TextAt;
using testing::WriteFileBytes;

constexpr std::int16_t kNormal = 0x1E;  // yellow on blue
constexpr std::int16_t kEntry = 0x4F;   // white on red

// A fresh directory holding the test's CONTROL, for one case of a table.
struct CaseDir : testing::TempDir {
  CaseDir() { WriteFileBytes("CONTROL", testing::ControlBytes(14, 1, kNormal, kEntry)); }
};

class RunTest : public ::testing::Test {
 protected:
  int Run(std::initializer_list<std::uint16_t> script) {
    host.Type(script);
    return RunDbdel(host, files, unrecorded);
  }

  // The names of the records of a DBList image, numbered from 1.
  static Bytes ListOf(int count) {
    testing::RecordFileImage image;
    for (int i = 1; i <= count; ++i) image.records.push_back(testing::DbEntry("DB" + std::to_string(i)));
    return image.Build();
  }

  // The header fills the place of record 0, so record 2 starts at byte 30. Its first four bytes,
  // lowest first, are the status: 0 is an entry in use, anything else a deleted one. FF FF FF FF
  // reads as -1; the cast keeps the top byte's shift unsigned, where its high bit has room.
  static std::int32_t StatusOf(const Bytes& file, int record) {
    const std::size_t at = static_cast<std::size_t>(record) * 15;
    return static_cast<std::int32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                     static_cast<std::uint32_t>(file[at + 3]) << 24);
  }

  std::vector<std::string> FilesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  CaseDir dir;
  testing::ScriptedHost host;
  testing::FileDouble files;
  NoRemovalRecorder unrecorded;  // the runs here keep no journal
};

TEST_F(RunTest, NoListFileTellsThereIsNothingToDelete) {
  // The x must be read and passed over: only the Esc ends the message, and keys_left() at the end
  // shows that both were taken.
  EXPECT_EQ(Run({keys::Char('x'), keys::kEsc}), 0);
  const DisplayedPage& shown = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(shown, 13, 24, 32), "There are no databases to delete");
  EXPECT_EQ(TextAt(shown, 15, 27, 25), " Press <Esc> to continue ");
  EXPECT_EQ(testing::AttrAt(shown, 13, 24), 0x1F);
  // CONTROL alone means that neither a DBList nor an error report was made.
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"CONTROL"});
  EXPECT_EQ(host.keys_left(), 0u);
}

TEST_F(RunTest, AllRecordsDeletedTellsTheSameAndLeavesTheFile) {
  testing::RecordFileImage image;
  // The chain of free records runs from the header to record 2, whose status 1 leads to record 1,
  // whose -1 ends it. With the count at 0, only the records' own statuses can tell that no entry
  // is left.
  image.first_free = 2;
  image.free_count = 0;  // as this system leaves files: the count never grows
  image.records = {testing::DbEntry("OLD", -1), testing::DbEntry("GONE", 1)};
  const Bytes before = image.Build();
  WriteFileBytes("DBList", before);
  EXPECT_EQ(Run({keys::kEsc}), 0);
  EXPECT_EQ(TextAt(host.ScreenAtKey(0), 13, 24, 32), "There are no databases to delete");
  EXPECT_EQ(ReadFileBytes("DBList"), before);
}

TEST_F(RunTest, MissingControlFileIsToldThenTheListUsesLightGrey) {
  std::filesystem::remove("CONTROL");
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA"}));
  EXPECT_EQ(Run({keys::kEsc, keys::kPause, keys::kEsc}), 0);
  const DisplayedPage& message = host.ScreenAtKey(0);
  EXPECT_NE(testing::RowText(message, 11).find("The Control File is not on the disk"), std::string::npos);
  EXPECT_NE(testing::RowText(message, 12).find("Please run the Tintwork program"), std::string::npos);
  EXPECT_NE(testing::RowText(message, 13).find("from the DOS Command line"), std::string::npos);
  const DisplayedPage& selection = host.ScreenAtKey(2);
  EXPECT_EQ(TextAt(selection, 2, 29, 23), "Delete Database Utility");
  EXPECT_EQ(testing::AttrAt(selection, 2, 29), 0x07);
  // The current name must be visible: black on light grey, blinking.
  EXPECT_EQ(TextAt(selection, 8, 8, 5), "ALPHA");
  EXPECT_EQ(testing::AttrAt(selection, 8, 8), 0xF0);
}

TEST_F(RunTest, SelectionScreenLayout) {
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}));
  EXPECT_EQ(Run({keys::kEsc}), 0);
  const DisplayedPage& s = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 2, 29, 23), "Delete Database Utility");
  EXPECT_EQ(testing::AttrAt(s, 2, 29), kNormal);
  // Names stand 18 columns apart from column 8, four to a row, on every second row. Three names
  // therefore leave row 10 empty, and field 20 lies at row 8 + 4 * 2 = 16, column 8 + 3 * 18 = 62,
  // where a later test looks for it.
  EXPECT_EQ(TextAt(s, 8, 8, 5), "ALPHA");
  EXPECT_EQ(TextAt(s, 8, 26, 5), "BRAVO");
  EXPECT_EQ(TextAt(s, 8, 44, 7), "CHARLIE");
  EXPECT_EQ(testing::RowText(s, 10), "");
  EXPECT_EQ(testing::RowText(s, 21), "");
  EXPECT_EQ(TextAt(s, 22, 14, 52), "Move to the desired database with the arrow keys and");
  EXPECT_EQ(TextAt(s, 23, 34, 13), "press <Enter>");
  EXPECT_EQ(TextAt(s, 25, 34, 13), "<Esc> to exit");
  EXPECT_EQ(TextAt(s, 25, 1, 33), std::string(33, ' '));
  // The current name blinks in the entry colour; the others are ordinary text.
  for (int col = 8; col < 13; ++col) EXPECT_EQ(testing::AttrAt(s, 8, col), kEntry | 0x80);
  EXPECT_EQ(testing::AttrAt(s, 8, 26), kNormal);
  EXPECT_TRUE(s.cursor_visible);
  // The cursor counts from 0 and TextAt from 1: row 7, column 7 is the first letter of ALPHA at
  // row 8, column 8.
  EXPECT_EQ(s.cursor_row, 7);
  EXPECT_EQ(s.cursor_col, 7);
}

// Which record a run removes tells which field was current at Enter.
TEST_F(RunTest, MovingAmongTheNames) {
  const struct {
    const char* what;
    int entries;
    std::vector<std::uint16_t> moves;
    int removed;
  } cases[] = {
      {"Down wraps from the last field to the first", 20, {keys::kUp, keys::kDown}, 1},
      {"Up wraps from the first field to the last", 20, {keys::kUp}, 20},
      {"one entry: Up and Down stay", 1, {keys::kUp, keys::kDown, keys::kDown}, 1},
      {"Up from field 5 goes to field 4", 6, {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kUp}, 4},
      {"Tab and F2 stay", 3, {keys::kDown, keys::kTab, keys::kF2, keys::kDel, keys::kPgDn}, 2},
      {"Left, Right and typing move within the name only", 3, {keys::kRight, keys::Char('x'), keys::kLeft}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CaseDir here;
    WriteFileBytes("DBList", ListOf(c.entries));
    testing::ScriptedHost run;
    for (std::uint16_t key : c.moves) run.Type({key});
    run.Type({keys::kEnter, keys::Char('y')});
    EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
    if (c.entries == 1) {
      EXPECT_FALSE(testing::FileThere("DBList"));
      continue;
    }
    const Bytes after = ReadFileBytes("DBList");
    for (int r = 1; r <= c.entries; ++r) EXPECT_EQ(StatusOf(after, r) != 0, r == c.removed) << "record " << r;
  }
}

TEST_F(RunTest, EscAndF1LeaveWithNothingWrittenAndAClearedScreen) {
  for (std::uint16_t key : {keys::kEsc, keys::kF1}) {
    CaseDir here;
    const Bytes before = testing::DbListOf({"ALPHA", "BRAVO"});
    WriteFileBytes("DBList", before);
    testing::ScriptedHost run{keys::kDown, key};
    EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
    EXPECT_EQ(ReadFileBytes("DBList"), before);
    const DisplayedPage& last = run.LastScreen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(testing::RowText(last, row), "") << "row " << row;
    EXPECT_EQ(testing::AttrAt(last, 12, 40), kNormal);
    EXPECT_TRUE(last.cursor_visible);
    EXPECT_EQ(last.cursor_row, 0);
    EXPECT_EQ(last.cursor_col, 0);
  }
}

TEST_F(RunTest, ConfirmationBoxAndAnswers) {
  const struct {
    const char* what;
    std::vector<std::uint16_t> answer;
    bool removed;
  } cases[] = {
      {"y removes at once", {keys::Char('y')}, true},
      {"Y removes", {keys::Char('Y')}, true},
      {"n removes nothing", {keys::Char('n')}, false},
      {"Esc removes nothing", {keys::kEsc}, false},
      {"Enter without a letter removes nothing", {keys::kEnter}, false},
      {"other letters and digits are ignored", {keys::Char('x'), keys::Char('7'), keys::Char('y')}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CaseDir here;
    WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO", "CHARLIE"}));
    testing::ScriptedHost run{keys::kDown, keys::kEnter};
    for (std::uint16_t key : c.answer) run.Type({key});
    std::optional<EntryInUse> removed;
    EXPECT_EQ(RunDbdel(run, files, unrecorded, VgaColourProfile(), nullptr, &removed), 0);
    EXPECT_EQ(run.keys_left(), 0u);
    EXPECT_EQ(StatusOf(ReadFileBytes("DBList"), 2) != 0, c.removed);
    // The run tells which entry it removed, as loaded.
    ASSERT_EQ(removed.has_value(), c.removed);
    if (removed) {
      EXPECT_EQ(removed->record, 2);
      EXPECT_EQ(removed->entry.DatabaseName(), "BRAVO");
    }
    const DisplayedPage& box = run.ScreenAtKey(2);
    EXPECT_EQ(TextAt(box, 13, 25, 30), "\xC9" + std::string(28, '\xCD') + "\xBB");
    EXPECT_EQ(TextAt(box, 14, 28, 25), "Are you sure you want to?");
    EXPECT_EQ(TextAt(box, 15, 38, 5), "(Y/N)");
    EXPECT_EQ(TextAt(box, 16, 25, 1), "\xC8");
    EXPECT_EQ(box.cursor_row, 14);
    EXPECT_EQ(box.cursor_col, 42);
    EXPECT_EQ(TextAt(box, 8, 26, 5), "BRAVO");  // the selection screen around it
  }
}

TEST_F(RunTest, RemovalChangesOnlyTheChosenRecord) {
  testing::RecordFileImage image;
  image.first_free = -1;
  image.reserved = 0xA1B2C3D4;
  image.records = {testing::DbEntry("ALPHA"), testing::DbEntry("BRAVO"), testing::DbEntry("CHARLIE")};
  const Bytes before = image.Build();
  WriteFileBytes("DBList", before);
  EXPECT_EQ(Run({keys::kDown, keys::kEnter, keys::Char('y')}), 0);
  const Bytes after = ReadFileBytes("DBList");
  ASSERT_EQ(after.size(), before.size());
  // Record 2: the old FirstFree, then the header's bytes 4 to 14 as read.
  Bytes expected = before;
  std::copy(before.begin(), before.begin() + 4, expected.begin() + 30);
  std::copy(before.begin() + 4, before.begin() + 15, expected.begin() + 34);
  EXPECT_EQ(after, expected);

  // A later run no longer offers it.
  testing::ScriptedHost later{keys::kEsc};
  EXPECT_EQ(RunDbdel(later, files, unrecorded), 0);
  const DisplayedPage& s = later.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 8, 8, 5), "ALPHA");
  EXPECT_EQ(TextAt(s, 8, 26, 7), "CHARLIE");
}

// A header whose free-chain head is 0 would mark the removed record with 0,
// which reads as an entry in use: the chain's end value -1 is written instead.
TEST_F(RunTest, ARemovalIsNeverMarkedAsInUse) {
  testing::RecordFileImage image;
  image.first_free = 0;
  image.records = {testing::DbEntry("ALPHA"), testing::DbEntry("BRAVO")};
  const Bytes before = image.Build();
  WriteFileBytes("DBList", before);
  EXPECT_EQ(Run({keys::kEnter, keys::Char('y')}), 0);
  const Bytes after = ReadFileBytes("DBList");
  EXPECT_EQ(StatusOf(after, 1), -1);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 15, after.begin()));  // the header as it was
  // Record 2 starts at byte 30, so only record 1, bytes 15 to 29, may differ.
  EXPECT_TRUE(std::equal(before.begin() + 30, before.end(), after.begin() + 30));
}

TEST_F(RunTest, TheOnlyEntry) {
  const Bytes one = testing::DbListOf({"ALPHA"});
  WriteFileBytes("DBList", one);
  EXPECT_EQ(Run({keys::kEnter, keys::Char('n')}), 0);
  EXPECT_EQ(ReadFileBytes("DBList"), one);  // the header rewritten with the values it had
  testing::ScriptedHost yes{keys::kEnter, keys::Char('y')};
  EXPECT_EQ(RunDbdel(yes, files, unrecorded), 0);
  EXPECT_FALSE(testing::FileThere("DBList"));
}

TEST_F(RunTest, DeletedRecordsAreSkipped) {
  testing::RecordFileImage image;
  image.records = {testing::DbEntry("ONE"), testing::DbEntry("TWO", 7), testing::DbEntry("THREE"),
                   testing::DbEntry("FOUR", -1), testing::DbEntry("FIVE")};
  WriteFileBytes("DBList", image.Build());
  // Fields count only the entries in use, so the chosen field has to be led back to its record:
  // two Downs reach field 3, which holds record 5.
  EXPECT_EQ(Run({keys::kDown, keys::kDown, keys::kEnter, keys::Char('y')}), 0);
  const DisplayedPage& s = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 8, 8, 3), "ONE");
  EXPECT_EQ(TextAt(s, 8, 26, 5), "THREE");
  EXPECT_EQ(TextAt(s, 8, 44, 4), "FIVE");
  EXPECT_EQ(testing::RowText(s, 10), "");
  EXPECT_NE(StatusOf(ReadFileBytes("DBList"), 5), 0);  // the third entry is record 5
}

TEST_F(RunTest, TypedTextStaysOnScreenButEnterChoosesTheLoadedEntry) {
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA", "BRAVO"}));
  EXPECT_EQ(Run({keys::Char('x'), keys::Char('y'), keys::kDown, keys::kEsc}), 0);
  const DisplayedPage& s = host.ScreenAtKey(3);
  EXPECT_EQ(TextAt(s, 8, 8, 5), "xyPHA");
  EXPECT_EQ(testing::AttrAt(s, 8, 8), kNormal);

  testing::ScriptedHost run{keys::Char('B'), keys::kEnter, keys::Char('y')};
  EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
  const Bytes after = ReadFileBytes("DBList");
  EXPECT_NE(StatusOf(after, 1), 0);
  EXPECT_EQ(StatusOf(after, 2), 0);
}

TEST_F(RunTest, RetryPromptWhileTheListCannotBeOpened) {
  WriteFileBytes("DBList", testing::DbListOf({"ALPHA"}));
  // Opens: CONTROL's test and open, DBList's test, then the list's opens.
  int opens = 0;
  int failing = 2;
  auto fail_list_opens = [&](const testing::FileCallRecord& call) {
    if (call.op != testing::FileOp::Open) return 0;
    ++opens;
    return opens >= 4 && opens < 4 + failing ? EACCES : 0;
  };
  files.FailWhen(fail_list_opens);
  testing::ScriptedHost run;
  run.Type({keys::Char('x'), keys::kEsc, keys::Char('y'), keys::kEsc});
  EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
  const DisplayedPage& box = run.ScreenAtKey(0);
  EXPECT_EQ(TextAt(box, 13, 19, 43), "The list of file names could not be opened.");
  EXPECT_EQ(TextAt(box, 14, 28, 25), "Do you wish to try again?");
  EXPECT_EQ(TextAt(box, 15, 38, 5), "(Y N)");  // the answer cell lies on the "/"
  EXPECT_EQ(TextAt(box, 12, 16, 1), "\xC9");
  EXPECT_EQ(TextAt(box, 18, 63, 1), "\xBC");
  EXPECT_EQ(box.cursor_row, 14);
  EXPECT_EQ(box.cursor_col, 39);
  EXPECT_EQ(TextAt(run.ScreenAtKey(3), 2, 29, 23), "Delete Database Utility");
  int alarms = 0;
  for (const auto& tone : run.tones()) alarms += tone.hz == 400;
  EXPECT_EQ(alarms, 2);

  opens = 0;
  failing = 100;
  files.FailWhen(fail_list_opens);
  testing::ScriptedHost give_up{keys::Char('n')};
  EXPECT_EQ(RunDbdel(give_up, files, unrecorded), 0);
  EXPECT_EQ(give_up.tones().size(), 16u);  // one alarm of eight tones, each started and stopped
  EXPECT_EQ(ReadFileBytes("DBList"), testing::DbListOf({"ALPHA"}));
}

TEST_F(RunTest, BrokenListFilesEndInTheFatalReport) {
  testing::RecordFileImage wrong_size;
  wrong_size.record_size = 16;
  wrong_size.records = {testing::DbEntry("ALPHA")};
  const struct {
    const char* what;
    Bytes file;
    const char* error;
    const char* line;  // the failure's line for stderr
  } cases[] = {
      {"a header stating another record size", wrong_size.Build(), "1003",
       "DBList, record 0: the header's record size is not 15 (1003)"},
      {"an empty file", Bytes{}, "100", "DBList, record 0: cannot read (100)"},
      {"a file shorter than one record", Bytes(14, 0), "100", "DBList, record 0: cannot read (100)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CaseDir here;
    WriteFileBytes("DBList", c.file);
    testing::ScriptedHost run{keys::kEnter};
    std::string fatal_line = "left over";
    EXPECT_EQ(RunDbdel(run, files, unrecorded, VgaColourProfile(), &fatal_line), 0);
    EXPECT_EQ(fatal_line, c.line);
    EXPECT_EQ(ReadFileBytes("DBList"), c.file);
    const DisplayedPage& box = run.ScreenAtKey(0);
    EXPECT_EQ(TextAt(box, 20, 8, std::string(c.error).size() + 1), std::string(c.error) + ":");
    EXPECT_EQ(TextAt(box, 22, 21, 36), "See REDAZAV.ERR for more information");
    const Bytes report = ReadFileBytes("REDAZAV.ERR");
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find(std::string("\r\nError ") + c.error + ": "), std::string::npos);
    EXPECT_NE(text.find("File: DBList\r\nRecord: 0\r\n"), std::string::npos);
  }
}

// A header whose free count is too large must not hide entries in use: they
// are all listed, and the file is not erased while one remains.
TEST_F(RunTest, AFreeCountInTheHeaderHidesNoEntry) {
  testing::RecordFileImage image;
  image.free_count = 2;
  image.records = {testing::DbEntry("ALPHA"), testing::DbEntry("BRAVO"), testing::DbEntry("CHARLIE")};
  WriteFileBytes("DBList", image.Build());
  EXPECT_EQ(Run({keys::kEnter, keys::Char('y')}), 0);
  const DisplayedPage& s = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 8, 44, 7), "CHARLIE");
  ASSERT_TRUE(testing::FileThere("DBList"));
  const Bytes after = ReadFileBytes("DBList");
  EXPECT_NE(StatusOf(after, 1), 0);
  EXPECT_EQ(StatusOf(after, 3), 0);

  testing::RecordFileImage negative;  // more free records than records
  negative.free_count = -5;
  negative.records = {testing::DbEntry("ALPHA")};
  WriteFileBytes("DBList", negative.Build());
  testing::ScriptedHost run{keys::kEsc};
  EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
  EXPECT_EQ(TextAt(run.ScreenAtKey(0), 8, 8, 5), "ALPHA");
}

// A run that ends without the fatal report has no failure's line to tell.
TEST_F(RunTest, OnlyTheFatalReportLeavesItsLine) {
  WriteFileBytes("DBList", ListOf(2));
  testing::ScriptedHost run{keys::kEsc};
  std::string fatal_line = "left over";
  EXPECT_EQ(RunDbdel(run, files, unrecorded, VgaColourProfile(), &fatal_line), 0);
  EXPECT_EQ(fatal_line, "");
}

TEST_F(RunTest, MoreThanTwentyEntries) {
  WriteFileBytes("DBList", ListOf(22));
  EXPECT_EQ(Run({keys::kUp, keys::kEnter, keys::Char('y')}), 0);
  const DisplayedPage& s = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 16, 62, 4), "DB20");
  const Bytes after = ReadFileBytes("DBList");
  EXPECT_NE(StatusOf(after, 20), 0);  // Up from field 1 is field 20
  EXPECT_EQ(StatusOf(after, 21), 0);

  // Twenty-one in use with one listed past the twentieth: never erased.
  testing::RecordFileImage image;
  image.records.push_back(testing::DbEntry("ONLY"));
  for (int i = 0; i < 20; ++i) image.records.push_back(testing::DbEntry("X", 3));
  image.records.push_back(testing::DbEntry("HIDDEN"));
  WriteFileBytes("DBList", image.Build());
  image.records.clear();
  testing::ScriptedHost run{keys::kEnter, keys::Char('y')};
  EXPECT_EQ(RunDbdel(run, files, unrecorded), 0);
  ASSERT_TRUE(testing::FileThere("DBList"));
  EXPECT_EQ(StatusOf(ReadFileBytes("DBList"), 22), 0);
}

TEST_F(RunTest, ANameLengthAboveTenShowsTheTenNameBytes) {
  Bytes entry = testing::DbEntry("ABCDEFGHIJ");
  // Byte 4 of a record is the name's length, with the ten name bytes after it at 5 to 14. A length
  // of 200 believed as it stands would run on into the following records; the blank after the J
  // shows that it does not.
  entry[4] = 200;
  testing::RecordFileImage image;
  image.records = {entry, testing::DbEntry("NEXT")};
  WriteFileBytes("DBList", image.Build());
  EXPECT_EQ(Run({keys::kEsc}), 0);
  const DisplayedPage& s = host.ScreenAtKey(0);
  EXPECT_EQ(TextAt(s, 8, 8, 11), "ABCDEFGHIJ ");
  EXPECT_EQ(TextAt(s, 8, 26, 4), "NEXT");
}

// A host that has been sent an ending signal by the time the list loads.
class SignalledHost : public testing::ScriptedHost {
 public:
  explicit SignalledHost(int signal) : signal_(signal) {}
  // Gives the signal at every call, so the run sees it at its first check, before a key is read.
  int EndSignal() const override { return signal_; }

 private:
  int signal_;
};

TEST_F(RunTest, AnEndingSignalDuringTheLoadEndsTheRunWithNothingWritten) {
  WriteFileBytes("DBList", ListOf(3));
  const Bytes before = ReadFileBytes("DBList");
  SignalledHost signalled(15);
  EXPECT_EQ(RunDbdel(signalled, files, unrecorded), 128 + 15);
  EXPECT_EQ(signalled.keys_read(), 0u);
  EXPECT_EQ(ReadFileBytes("DBList"), before);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"CONTROL", "DBList"}));
}

}  // namespace
}  // namespace dbdel
