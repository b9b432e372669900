// The screen-setting globals and their reset.
#include "settings/screen_settings.h"

#include "platform/memory.h"

namespace dbdel {

ControlRecord ControlData;
std::int16_t NormalAttr = 0;
std::int16_t EntryAttr = 0;
std::uint16_t VideoSegment = kColourSegment;

void InitScreenSettings() {
  // The record starts as all zeros: a missing CONTROL sets only its NormalAttr.
  ControlData = ControlRecord{};
  NormalAttr = 0;
  EntryAttr = 0;
  VideoSegment = kColourSegment;
}

}  // namespace dbdel
