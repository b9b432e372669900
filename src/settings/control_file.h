// The control file CONTROL and the start-up services around it: whether a
// file can be opened, reading the screen settings, applying them to the
// console and the video segment, and the alarm sound.
//
// CONTROL holds 10-byte records (only the first is read); the layout is that
// of ControlRecord in screen_settings.h, little-endian.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/screen_settings.h"

namespace dbdel {

// The most characters of a file name that FileExists looks at.
inline constexpr std::size_t kFileNameCapacity = 18;

// True when a file of that name (its first 18 characters) opens for reading
// and writing; a read-only or locked file counts as absent.
bool FileExists(std::string_view name);

// Reads the first record of CONTROL into record. When CONTROL is missing or
// cannot be read whole, clears the screen, sets only record.NormalAttr to 7,
// and tells the user to run the settings program, waiting for Esc. Leaves no
// I/O error pending.
void ReadControlFile(ControlRecord& record);

// Chooses VideoSegment from the equipment word, sets the console colours from
// the record and clears the screen in them.
void ApplyScreenSettings(ControlRecord record);

// A short rising warning: eight tones of 10 ms from 400 to 1100 Hz.
void SoundAlarm();

}  // namespace dbdel
