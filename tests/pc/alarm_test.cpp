// The alarm: its tones and their timing, as the host heard them.
#include "pc/alarm.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

// Rebuilds the expected tone list and compares it with what the scripted host recorded: for i = 3,
// a tone of 700 Hz starts at 30 ms and goes off at 40.
TEST(SoundAlarm, PlaysEightRisingTonesOfTenMilliseconds) {
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session(host, files);
  SoundAlarm();
  std::vector<testing::ToneEvent> expected;
  for (int i = 0; i < 8; ++i) {
    expected.push_back({10L * i, 400 + 100 * i});
    expected.push_back({10L * (i + 1), 0});
  }
  // Stops here on a different count, since the loop below indexes both lists.
  ASSERT_EQ(host.tones().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.tones()[i].at_ms, expected[i].at_ms) << i;
    EXPECT_EQ(host.tones()[i].hz, expected[i].hz) << i;
  }
  EXPECT_EQ(host.sleeps(), std::vector<int>(8, 10));
}

}  // namespace
}  // namespace dbdel
