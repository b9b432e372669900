// Key codes from BIOS key words, and reading them from the keyboard.
#include "input/key_code.h"
#include "support/file_double.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/scripted_host.h"

namespace dbdel {
namespace {

namespace keys = testing::keys;

// A word that carries a character gives that character's code, as Enter gives 13; a key without
// one gives its scan code plus 256, so Up, scan code 72, gives 72 + 256 = 328.
TEST(KeyCode, IsTheCharacterCodeOrTheScanCodePlus256) {
  struct Case {
    std::uint16_t bios_word;
    KeyCode expected;
  };
  const Case cases[] = {
      {keys::Char('a'), 'a'},    {keys::kEnter, 13},        {keys::kBackspace, 8}, {keys::kCtrlBackspace, 127},
      {keys::kEsc, 27},          {keys::kUp, 328},          {keys::kF1, 315},      {keys::kDel, 339},
      {keys::AltCode(130), 130}, {keys::AltCode(255), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromBiosWord(c.bios_word), c.expected) << std::hex << c.bios_word;
}

// ReadKeyCode takes no host, so the session must be built before the first call. Three calls leave
// nothing queued, so each takes one key.
TEST(KeyCode, ReadKeyCodeTakesTheKeysInTurn) {
  testing::ScriptedHost host({keys::kHome, keys::Char('Q'), keys::kEsc});
  testing::FileDouble files;
  MachineSession session(host, files);
  EXPECT_EQ(ReadKeyCode(), kKeyHome);
  EXPECT_EQ(ReadKeyCode(), 'Q');
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
  EXPECT_EQ(host.keys_left(), 0u);
}

}  // namespace
}  // namespace dbdel
