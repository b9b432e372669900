// The screen-setting globals and their reset.
#include "settings/screen_settings.h"

#include "platform/memory.h"

namespace dbdel {

ControlRecord ControlData;
std::int16_t NormalAttr = 0;
std::int16_t EntryAttr = 0;
std::uint16_t VideoSegment = kColourSegment;

void InitScreenSettings() {
  // A missing CONTROL sets only the record's NormalAttr; the rest starts as
  // zeros but for EntryAttr, black on light grey, so that the current name
  // stays visible (zeros would draw it black on black).
  ControlData = ControlRecord{};
  ControlData.EntryAttr = kMissingControlEntryAttr;
  NormalAttr = 0;
  EntryAttr = 0;
  VideoSegment = kColourSegment;
}

}  // namespace dbdel
