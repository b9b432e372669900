// The control file CONTROL: reading the screen settings from it and applying
// them to the console and the video segment.
//
// CONTROL holds 10-byte records (only the first is read); the layout is that
// of ControlRecord in screen_settings.h, little-endian.
#pragma once

#include "settings/screen_settings.h"

namespace dbdel {

// Reads the first record of CONTROL into record. When CONTROL is missing or
// cannot be read whole, clears the screen, sets only record.NormalAttr to 7,
// and tells the user to run the settings program, waiting for Esc. Leaves no
// I/O error pending.
void ReadControlFile(ControlRecord& record);

// Sets the console colours from the record and clears the screen in them;
// returns the video segment, chosen from the equipment word.
std::uint16_t ApplyScreenSettings(ControlRecord record);

}  // namespace dbdel
