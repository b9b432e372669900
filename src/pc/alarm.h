// The warning sound that goes before a question the user did not expect
// (the list file that would not open).
#pragma once

namespace dbdel {

// A short rising warning: eight tones of 10 ms from 400 to 1100 Hz.
void SoundAlarm();

}  // namespace dbdel
