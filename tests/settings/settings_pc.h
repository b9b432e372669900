// A fresh PC for the settings and field tests: its own directory, a scripted host, and
// the screen layers and settings reset as start-up leaves them.
#pragma once

#include <initializer_list>

#include "pc/machine.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"
#include "support/file_double.h"
#include "support/files.h"
#include "support/scripted_host.h"

namespace dbdel {

struct SettingsPc {
  explicit SettingsPc(std::initializer_list<std::uint16_t> script = {},
                      const MachineProfile& profile = VgaColourProfile())
      : host(script), session(host, files, profile) {
    InitVideo();
    InitWindows(0x07, false);
  }

  testing::TempDir dir;
  testing::ScriptedHost host;
  testing::FileDouble files;
  MachineSession session;
};

}  // namespace dbdel
