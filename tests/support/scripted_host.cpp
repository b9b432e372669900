// The scripted host: keys from a list, a virtual clock, and a log.
#include "support/scripted_host.h"

#include "support/screen_reading.h"

#include <gtest/gtest.h>

namespace dbdel::testing {
namespace keys {

std::uint16_t Char(char c) {
  // The cast has to come before the widening: where char is signed, 0x82 would otherwise become
  // 0xFF82, and 0xFF would become 0xFFFF, the value of kPause.
  const auto code = static_cast<std::uint8_t>(c);
  if (code < 32 || code > 126) return code;
  return AsciiKey(code);
}

std::uint16_t AltCode(std::uint8_t code) { return code; }

}  // namespace keys

void ScriptedHost::Type(std::initializer_list<std::uint16_t> more) { script_.insert(script_.end(), more); }

void ScriptedHost::TypeText(std::string_view text) {
  for (char c : text) script_.push_back(keys::Char(c));
}

// Pauses are dropped here, since the program is now really waiting. At the end of the script the
// failure shows the last screen, and the throw gets out of a program loop that would otherwise ask
// forever.
std::uint16_t ScriptedHost::WaitKey() {
  while (next_ < script_.size() && script_[next_] == keys::kPause) ++next_;
  if (next_ >= script_.size()) {
    ADD_FAILURE() << "the program waits for a key after the script's " << script_.size() << " keys, on:\n"
                  << (screens_.empty() ? std::string("(nothing presented)") : ScreenDump(screens_.back()));
    throw ScriptExhausted("the program waits for a key that the script does not have");
  }
  return script_[next_++];
}

bool ScriptedHost::KeyWaiting(int wait_ms) {
  if (wait_ms != 0) {
    while (next_ < script_.size() && script_[next_] == keys::kPause) ++next_;
  }
  if (next_ < script_.size()) return script_[next_] != keys::kPause;
  if (wait_ms != 0) {
    ADD_FAILURE() << "the program waits for a key after the script's " << script_.size() << " keys, on:\n"
                  << (screens_.empty() ? std::string("(nothing presented)") : ScreenDump(screens_.back()));
    throw ScriptExhausted("the program waits for a key that the script does not have");
  }
  return false;
}

void ScriptedHost::Present(const DisplayedPage& page) {
  screens_.push_back(page);
  // Kept index for index with screens_; ScreenAtKey relies on the two growing together.
  screen_keys_.push_back(next_);
}

// The stored counts never fall, because next_ only grows, so the first match from the back is the
// latest screen. With counts 0, 0, 1, k = 0 gives the second screen. Pauses count as positions in
// the script.
const DisplayedPage& ScriptedHost::ScreenAtKey(std::size_t k) const {
  for (std::size_t i = screens_.size(); i-- > 0;) {
    if (screen_keys_[i] <= k) return screens_[i];
  }
  return LastScreen();
}

void ScriptedHost::Tone(int hz) { tones_.push_back({elapsed_ms_, hz}); }

void ScriptedHost::Sleep(int ms) {
  sleeps_.push_back(ms);
  // The log takes the value as given, but zero or less must not turn the clock back.
  if (ms > 0) elapsed_ms_ += ms;
}

LocalTime ScriptedHost::Now() {
  // The virtual clock runs only through sleeps; whole seconds are enough here.
  LocalTime now = start_;
  // The carry runs from seconds to minutes to hours and the date stays put: 23:59:50 after 15000
  // ms gives 65 seconds, so 0:00:05 on the same day.
  long seconds = now.second + elapsed_ms_ / 1000;
  now.second = static_cast<int>(seconds % 60);
  long minutes = now.minute + seconds / 60;
  now.minute = static_cast<int>(minutes % 60);
  now.hour = static_cast<int>((now.hour + minutes / 60) % 24);
  return now;
}

const DisplayedPage& ScriptedHost::LastScreen() const {
  if (screens_.empty()) {
    ADD_FAILURE() << "no screen was presented";
    // ADD_FAILURE does not end the function, so a page must still be returned, and it is static
    // because the caller gets a reference.
    static const DisplayedPage kEmpty{25, 80, std::vector<std::uint8_t>(25 * 80 * 2, 0), 0, 0, true};
    return kEmpty;
  }
  return screens_.back();
}

}  // namespace dbdel::testing
