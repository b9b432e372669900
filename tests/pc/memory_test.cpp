// The PC's memory: which cells of a video segment a position and a count
// reach, where the segment cuts them, and the segment the equipment word names.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/memory.h"
#include "support/file_double.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

TEST(VideoCells, ARunIsCutAtBothEndsOfTheSegment) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  struct Case {
    const char* name;
    std::uint16_t segment;
    int columns, row, col;
    std::size_t count;
    std::size_t offset, cells, first;  // where the bytes start in the segment, how many cells, the first one's index
  };
  const Case cases[] = {
      {"inside", kColourSegment, 80, 2, 5, 3, (2 * 80 + 5) * 2, 3, 0},
      {"past the row's end, into the next", kColourSegment, 80, 0, 79, 2, 79 * 2, 2, 0},
      {"the row width is the caller's", kColourSegment, 40, 1, 0, 1, 40 * 2, 1, 0},
      {"over the colour segment's end", kColourSegment, 80, 204, 62, 5, 0x8000 - 4, 2, 0},
      {"over the monochrome segment's end", kMonoSegment, 80, 25, 46, 4, 0x1000 - 4, 2, 0},
      {"from before the start", kColourSegment, 80, 0, -2, 5, 0, 3, 2},
      {"wholly before the start", kColourSegment, 80, -1, 0, 80, 0, 0, 80},
      {"wholly past the end", kMonoSegment, 80, 26, 0, 1, 0, 0, 1},
      {"a segment without video memory", 0xA000, 80, 0, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellRun run = VideoCells(c.segment, c.columns, c.row, c.col, c.count);
    EXPECT_EQ(run.bytes.size(), c.cells * 2);
    EXPECT_EQ(run.first, c.first);
    if (!run.bytes.empty()) {
      EXPECT_EQ(static_cast<std::size_t>(run.bytes.data() - VideoSegmentBytes(c.segment).data()), c.offset);
    }
  }
}

TEST(EquipmentSegment, MonochromeOnlyWhenBothDisplayBitsAreSet) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  const struct {
    std::uint16_t equipment;
    std::uint16_t segment;
  } cases[] = {{0x0030, kMonoSegment},   {0xFFFF, kMonoSegment},   {0x0020, kColourSegment},
               {0x0010, kColourSegment}, {0x0000, kColourSegment}, {0xFFCF, kColourSegment}};
  for (const auto& c : cases) {
    PokeWord(kBiosDataSegment, kBdaEquipment, c.equipment);
    EXPECT_EQ(EquipmentSegment(), c.segment) << "equipment word " << std::hex << c.equipment;
  }
}

}  // namespace
}  // namespace dbdel
