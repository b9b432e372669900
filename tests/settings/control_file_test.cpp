// CONTROL: reading the record (and telling the user when it cannot be had),
// the colours and the video segment.
#include "settings/control_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/file_exists.h"
#include "pc/memory.h"
#include "settings/settings_pc.h"
#include "support/screen_reading.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;
using testing::Bytes;
using testing::ControlBytes;
using testing::RowText;
using testing::WriteFileBytes;

// Fails the n-th call of one kind of file call (1-based) with an errno;
// the rule is taken away again at the end of the scope.
class FailCall {
 public:
  // The rule keeps its own count and looks at calls of the given kind alone; others neither fail
  // nor move the count. The file double must outlive this object, so the tests declare it after
  // the SettingsPc that owns the double.
  FailCall(testing::FileDouble& files, testing::FileOp kind, int nth, int error) : files_(files) {
    files_.FailWhen([kind, nth, error, seen = 0](const testing::FileCallRecord& call) mutable {
      if (call.op != kind) return 0;
      // Counts first and compares after, so the first call of the kind is 1. With nth 0 no call
      // matches, which is how a case asks for no failure.
      return ++seen == nth ? error : 0;
    });
  }
  ~FailCall() { files_.FailWhen(nullptr); }
  FailCall(const FailCall&) = delete;
  FailCall& operator=(const FailCall&) = delete;

 private:
  testing::FileDouble& files_;
};

// A record whose every field differs from what CONTROL or the missing-file path sets.
ControlRecord Sentinel() {
  // Distinct values let a test tell a field left alone from one that was set: the missing-file
  // path, for one, turns NormalAttr from 0x55 into 7.
  ControlRecord record;
  record.Foreground = 3;
  record.Background = 5;
  record.NormalAttr = 0x55;
  record.EntryAttr = 0x66;
  record.AltAttr = 0x77;
  record.Unused = 9;
  record.DriveLetter = 'Z';
  return record;
}

// Looks through the pages the host kept, since the message is off the live screen by the time
// ReadControlFile returns. All three lines must stand on one page, so parts of different screens
// do not add up to a match.
bool ShowedMissingMessage(const testing::ScriptedHost& host) {
  for (const DisplayedPage& page : host.screens()) {
    if (RowText(page, 11).find("The Control File is not on the disk") != std::string::npos &&
        RowText(page, 12).find("Please run the Tintwork program") != std::string::npos &&
        RowText(page, 13).find("from the DOS Command line") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(ReadControlFile, TakesTheFirstRecordOnly) {
  SettingsPc pc;
  Bytes bytes = ControlBytes(20, 1, -1, 0x4F, 0x1234, 'D');
  // Byte 8 is the field Unused, which the call above gives no value; 0xAB shows that it is carried
  // over like the rest.
  bytes[8] = 0xAB;
  // Differs from the first record in every value given, so a reader that went on into the second
  // one would be caught by any of these fields.
  const Bytes second = ControlBytes(1, 2, 3, 4, 5, 'E');
  bytes.insert(bytes.end(), second.begin(), second.end());
  WriteFileBytes("CONTROL", bytes);
  ControlRecord record = Sentinel();
  ReadControlFile(record);
  EXPECT_EQ(record.Foreground, 20);
  EXPECT_EQ(record.Background, 1);
  EXPECT_EQ(record.NormalAttr, -1);
  EXPECT_EQ(record.EntryAttr, 0x4F);
  EXPECT_EQ(record.AltAttr, 0x1234);
  EXPECT_EQ(record.Unused, 0xAB);
  EXPECT_EQ(record.DriveLetter, 'D');
  EXPECT_FALSE(ShowedMissingMessage(pc.host));
  EXPECT_EQ(IoResult(), 0);
}

TEST(ReadControlFile, AControlFileThatCannotBeReadWholeCountsAsMissing) {
  struct Case {
    const char* name;
    bool on_disk;
    Bytes bytes;
    bool read_only;
    testing::FileOp fail_kind;
    int fail_nth;  // 0: no failure
    int error;
  };
  const Bytes good = ControlBytes(14, 1, 0x1E, 0x4F);
  const Bytes nine(good.begin(), good.begin() + 9);
  // The existence test opens CONTROL first and the reader opens it again, so failing open 2 gets
  // past the test and hits the reader. The short read moves half the bytes asked for and reports
  // no error, so the count has to be checked too.
  const Case cases[] = {
      {"no CONTROL", false, {}, false, testing::FileOp::Open, 0, 0},
      {"read-only", true, good, true, testing::FileOp::Open, 0, 0},
      {"nine bytes", true, nine, false, testing::FileOp::Open, 0, 0},
      {"empty", true, {}, false, testing::FileOp::Open, 0, 0},
      {"the second open fails", true, good, false, testing::FileOp::Open, 2, EACCES},
      {"the read fails", true, good, false, testing::FileOp::Read, 1, EIO},
      {"the read comes back short", true, good, false, testing::FileOp::Read, 1, testing::kShortTransfer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One key for the message to wait on; keys_left below checks that it was taken.
    SettingsPc pc({keys::kEsc});
    if (c.on_disk) WriteFileBytes("CONTROL", c.bytes);
    if (c.read_only) testing::SetReadOnly("CONTROL", true);
    WriteFileBytes("DBList", testing::DbListOf({"SALES"}));
    FailCall fail(pc.files, c.fail_kind, c.fail_nth, c.error);
    ControlRecord record = Sentinel();
    ReadControlFile(record);

    // NormalAttr alone changes, to 7. The other fields keep what the caller had, even after a
    // short read: bytes that did come in must not reach the record in part.
    ControlRecord expected = Sentinel();
    expected.NormalAttr = 7;
    EXPECT_EQ(record.NormalAttr, expected.NormalAttr);
    EXPECT_EQ(record.Foreground, expected.Foreground);
    EXPECT_EQ(record.EntryAttr, expected.EntryAttr);
    EXPECT_EQ(record.DriveLetter, expected.DriveLetter);
    EXPECT_TRUE(ShowedMissingMessage(pc.host));
    EXPECT_EQ(pc.host.keys_left(), 0u);
    // The screen was cleared before the message, and the message is gone.
    EXPECT_EQ(RowText(testing::LiveScreen(), 12), "");
    // Nothing is left pending: the list file's test is judged on its own.
    EXPECT_TRUE(FileExists("DBList"));
  }
}

// A failure of the first close must not make CONTROL count as missing, and one of the second must
// not throw away bytes already read.
TEST(ReadControlFile, AFailedCloseKeepsTheRecordAndLeavesNothingPending) {
  for (int nth : {1, 2}) {  // the existence test's close, then the reader's own
    SCOPED_TRACE(nth);
    SettingsPc pc;
    WriteFileBytes("CONTROL", ControlBytes(14, 1, 0x1E, 0x4F));
    FailCall fail(pc.files, testing::FileOp::Close, nth, EIO);
    ControlRecord record = Sentinel();
    ReadControlFile(record);
    EXPECT_EQ(record.NormalAttr, 0x1E);
    EXPECT_EQ(record.EntryAttr, 0x4F);
    EXPECT_FALSE(ShowedMissingMessage(pc.host));
    EXPECT_EQ(IoResult(), 0);
  }
}

TEST(ApplyScreenSettings, SetsTheConsoleColoursAndClearsTheScreen) {
  struct Case {
    std::uint8_t foreground;
    std::uint8_t background;
    std::uint8_t attr;
  };
  // Foreground bits 0-3 become attribute bits 0-3, its bit 4 becomes the blink bit 7, and
  // background bits 0-2 become bits 4-6. So 20 (14h) gives 04h and 80h, background 1 adds 10h, and
  // the sum is 94h.
  const Case cases[] = {
      {20, 1, 0x94},                                  // red on blue, blinking
      {14, 1, 0x1E},   {7, 0, 0x07},  {15, 9, 0x1F},  // only bits 0-2 of the background
      {0xFF, 7, 0xFF}, {16, 0, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.foreground));
    SettingsPc pc;
    // Old text in another attribute, so that a cell the clearing missed, or filled with the old
    // colours, shows below.
    ConsoleSetTextAttr(0x70);
    ConsoleWrite("old text");
    ControlRecord record;
    record.Foreground = c.foreground;
    record.Background = c.background;
    ApplyScreenSettings(record);
    EXPECT_EQ(ConsoleTextAttr(), c.attr);
    const DisplayedPage screen = testing::LiveScreen();
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(RowText(screen, row), "");
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(testing::AttrAt(screen, row, col), c.attr) << row << "," << col;
    }
    // The cursor is counted from 0, while RowText and AttrAt count rows and columns from 1: this
    // is the top left corner.
    EXPECT_EQ(screen.cursor_row, 0);
    EXPECT_EQ(screen.cursor_col, 0);
  }
}

TEST(ApplyScreenSettings, TakesTheMonochromeSegmentOnlyForEquipmentBitsEleven) {
  struct Case {
    const char* name;
    MachineProfile profile;
    int equipment;  // -1: the profile's own
    std::uint16_t segment;
  };
  // Bits 4 and 5 (30h) of the equipment word decide, and both must be set for monochrome. FFCFh
  // has every bit but those two, so even the monochrome profile then gives the colour segment.
  const Case cases[] = {
      {"monochrome adapter", MonochromeProfile(), -1, kMonoSegment},
      {"colour adapter", VgaColourProfile(), -1, kColourSegment},
      {"bits 11", VgaColourProfile(), 0x0030, kMonoSegment},
      {"bits 10", VgaColourProfile(), 0x0020, kColourSegment},
      {"bits 01", VgaColourProfile(), 0x0010, kColourSegment},
      {"bits 00", VgaColourProfile(), 0x0000, kColourSegment},
      {"other bits do not matter", MonochromeProfile(), 0xFFCF, kColourSegment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsPc pc({}, c.profile);
    // Poked after SettingsPc has set the machine up, so that the case's word is the one in place
    // when the settings are applied.
    if (c.equipment >= 0) PokeWord(kBiosDataSegment, kBdaEquipment, static_cast<std::uint16_t>(c.equipment));
    EXPECT_EQ(ApplyScreenSettings(ControlRecord{}), c.segment);
  }
}

}  // namespace
}  // namespace dbdel
