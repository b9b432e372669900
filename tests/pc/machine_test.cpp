// The PC as a whole: BIOS services and data area, the keystroke check's idle
// rule, the console, the heap budget, the session and the state it owns.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/file_double.h"
#include "support/screen_reading.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;
using testing::TextAt;

TEST(Bios, WritesAtTheCursorWithoutMovingIt) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  BiosSetCursorPos(0, 2, 78);
  BiosWriteCharAttr(0, 'x', 0x1F, 3);  // runs on into the next row
  BiosWriteChar(0, 'y', 1);
  const DisplayedPage page = testing::LiveScreen();
  EXPECT_EQ(TextAt(page, 3, 79, 2), "yx");
  EXPECT_EQ(TextAt(page, 4, 1, 1), "x");
  EXPECT_EQ(testing::AttrAt(page, 3, 79), 0x1F);
  EXPECT_EQ(page.cursor_row, 2);
  EXPECT_EQ(page.cursor_col, 78);
}

TEST(Bios, WritesStopAtTheEndOfTheSegment) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files, MonochromeProfile());
  BiosSetCursorPos(0, 24, 79);
  BiosWriteCharAttr(0, 'z', 0x70, 500);
  EXPECT_EQ(VideoSegmentBytes(kMonoSegment)[4095], 0x70);  // the segment's last byte
  EXPECT_EQ(TextAt(testing::LiveScreen(), 25, 80), "z");
}

TEST(Bios, AnswersFromTheProfile) {
  testing::ScriptedHost host;
  {
    testing::FileDouble files;
    MachineSession session(host, files, VgaColourProfile());
    Registers r;
    r.ax = 0x1A00;
    VideoInterrupt(r);
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), 8);
    r = {};
    r.ax = 0xC000;
    SystemInterrupt(r);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(PeekByte(r.es, static_cast<std::uint16_t>(r.bx + 2)), 0xFC);
  }
  {
    testing::FileDouble files;
    MachineSession session(host, files, MonochromeProfile());
    Registers r;
    r.ax = 0xC000;
    SystemInterrupt(r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(PeekByte(kRomSegment, kRomModelByte), 0xFF);
    EXPECT_EQ(PeekByte(kBiosDataSegment, kBdaVideoMode), 7);
    EXPECT_EQ(DisplayedSegment(), kMonoSegment);
  }
}

TEST(Keyboard, ARepeatedCheckPresentsAndWaitsButASingleOneDoesNot) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  EXPECT_FALSE(BiosKeyWaiting());  // after other work: at once, no present
  EXPECT_TRUE(host.screens().empty());
  // An idle loop with no key to come: presented, then the script's failure.
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW(BiosKeyWaiting(), testing::ScriptExhausted), "waits for a key");
  EXPECT_EQ(host.screens().size(), 1u);
}

TEST(Keyboard, ReadKeyDeliversExtendedKeysAsZeroThenScanCode) {
  testing::ScriptedHost host{keys::kUp, keys::Char('a')};
  testing::FileDouble files;
  MachineSession session(host, files);
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 0x48);
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_FALSE(ConsoleKeyPressed());
}

TEST(Console, WindowClearAndWrapping) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  ConsoleSetWindow(81, 1, 90, 2);  // does not fit: ignored
  EXPECT_EQ(ConsoleWindow(), (ConsoleRect{1, 1, 80, 25}));
  ConsoleSetWindow(5, 18, 8, 19);
  ConsoleTextColor(20);
  ConsoleTextBackground(1);
  EXPECT_EQ(ConsoleTextAttr(), 0x94);
  ConsoleClearScreen();
  ConsoleWrite("abcdefghij");  // 4 columns, 2 rows: wraps, then scrolls
  const DisplayedPage page = testing::LiveScreen();
  EXPECT_EQ(TextAt(page, 18, 5, 4), "efgh");
  EXPECT_EQ(TextAt(page, 19, 5, 4), "ij  ");
  EXPECT_EQ(testing::AttrAt(page, 19, 8), 0x94);
  EXPECT_EQ(ConsoleWhereX(), 3);
  EXPECT_EQ(ConsoleWhereY(), 2);
  ConsoleGotoXY(9, 1);  // outside: ignored
  EXPECT_EQ(ConsoleWhereX(), 3);
  ConsoleGotoXY(2, 1);
  ConsoleLowVideo();
  ConsoleClearEol();
  EXPECT_EQ(TextAt(testing::LiveScreen(), 18, 5, 4), "e   ");
}

TEST(Console, SoundAndDelayReachTheHost) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  ConsoleSound(220);
  ConsoleDelay(200);
  ConsoleNoSound();
  ASSERT_EQ(host.tones().size(), 2u);
  EXPECT_EQ(host.tones()[0].hz, 220);
  EXPECT_EQ(host.tones()[1].hz, 0);
  EXPECT_EQ(host.tones()[1].at_ms, 200);
}

TEST(Heap, BlocksCountAgainstTheBudget) {
  testing::ScriptedHost host;
  MachineProfile profile;
  profile.heap_bytes = 1000;
  testing::FileDouble files;
  MachineSession session(host, files, profile);
  auto a = HeapBlock::Allocate(600);
  ASSERT_TRUE(a);
  EXPECT_EQ(HeapMaxAvail(), 400u);
  EXPECT_FALSE(HeapBlock::Allocate(401));
  a->Release();
  EXPECT_EQ(HeapMaxAvail(), 1000u);
  {
    auto b = HeapBlock::Allocate(1000);
    EXPECT_EQ(HeapMaxAvail(), 0u);
  }
  EXPECT_EQ(HeapMaxAvail(), 1000u);
}

TEST(Session, PresentsOnlyChangedPages) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  PresentScreen();
  PresentScreen();
  BiosSetCursorShape(0x2607);
  PresentScreen();
  ASSERT_EQ(host.screens().size(), 2u);
  EXPECT_FALSE(host.screens()[1].cursor_visible);
}

// A layer's state as the window stack keeps it: a heap block, and a note of
// the heap at the moment the state goes.
struct LayerProbe {
  std::optional<HeapBlock> block;
  std::uint32_t* heap_at_end = nullptr;
  int value = 0;
  ~LayerProbe() {
    block.reset();
    if (heap_at_end != nullptr) *heap_at_end = HeapMemAvail();
  }
};

TEST(Session, LayerStateLivesExactlyAsLongAsItsSession) {
  testing::ScriptedHost host;
  MachineProfile profile;
  profile.heap_bytes = 1000;
  std::uint32_t heap_at_end = 0;
  {
    testing::FileDouble files;
    MachineSession outer(host, files, profile);
    LayerProbe& probe = SessionOwned<LayerProbe>();
    EXPECT_EQ(&probe, &SessionOwned<LayerProbe>());
    probe.value = 7;
    probe.block = HeapBlock::Allocate(600);
    probe.heap_at_end = &heap_at_end;
    {
      testing::FileDouble files;
      MachineSession inner(host, files, profile);  // a PC of its own: fresh layer state, the whole heap
      EXPECT_EQ(SessionOwned<LayerProbe>().value, 0);
      EXPECT_EQ(HeapMaxAvail(), 1000u);
    }
    EXPECT_EQ(SessionOwned<LayerProbe>().value, 7);  // the outer one runs on as it was
    EXPECT_EQ(HeapMaxAvail(), 400u);
  }
  EXPECT_EQ(heap_at_end, 1000u);  // dropped at its session's end, while that heap still existed
}

}  // namespace
}  // namespace dbdel
