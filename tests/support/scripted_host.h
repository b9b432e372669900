// The tests' host: keys from a script, a virtual clock, and a log of what the
// program did (every presented screen, tones, sleeps). A program that waits
// for a key the script does not have fails the test with ScriptExhausted
// instead of hanging.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/host.h"

namespace dbdel::testing {

// The BIOS key words (pc/bios_keys.h), and what only the scripts add.
namespace keys {
using namespace dbdel::keys;
// A printable character with its PC scan code (0 where it has none).
std::uint16_t Char(char c);
// A character typed as Alt+digits: no scan code.
std::uint16_t AltCode(std::uint8_t code);
// Not a key: the keys after it come only once the program waits for one, so
// keys before it are not seen as typed ahead of those after it.
inline constexpr std::uint16_t kPause = 0xFFFF;
}  // namespace keys

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneEvent {
  long at_ms;  // virtual time
  int hz;      // 0: silence
};

class ScriptedHost : public Host {
 public:
  ScriptedHost() = default;
  explicit ScriptedHost(std::initializer_list<std::uint16_t> script) : script_(script) {}

  // Adds keys to the end of the script.
  void Type(std::initializer_list<std::uint16_t> more);
  void TypeText(std::string_view text);  // each character as keys::Char
  void SetNow(const LocalTime& now) { start_ = now; }

  std::uint16_t WaitKey() override;
  bool KeyWaiting(int wait_ms) override;
  void Present(const DisplayedPage& page) override;
  void Tone(int hz) override;
  void Sleep(int ms) override;
  LocalTime Now() override;

  const std::vector<DisplayedPage>& screens() const { return screens_; }
  // The last presented screen; fails the test when none was presented.
  const DisplayedPage& LastScreen() const;
  // The screen on show when the program took its k-th key (0-based): the
  // last one presented before that key was read.
  const DisplayedPage& ScreenAtKey(std::size_t k) const;
  const std::vector<ToneEvent>& tones() const { return tones_; }
  const std::vector<int>& sleeps() const { return sleeps_; }
  long elapsed_ms() const { return elapsed_ms_; }
  std::size_t keys_left() const { return script_.size() - next_; }
  std::size_t keys_read() const { return next_; }

 private:
  std::vector<std::uint16_t> script_;
  std::size_t next_ = 0;
  std::vector<DisplayedPage> screens_;
  std::vector<std::size_t> screen_keys_;  // keys read when each screen was presented
  std::vector<ToneEvent> tones_;
  std::vector<int> sleeps_;
  long elapsed_ms_ = 0;
  LocalTime start_{2026, 12, 22, 2, 14, 5, 9, 0};
};

}  // namespace dbdel::testing
