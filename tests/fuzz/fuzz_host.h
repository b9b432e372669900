// The fuzz targets' host: keys decoded from fuzz input bytes, then, once they
// run out, a fixed cycle of keys that ends every wait of the program, so that
// every input terminates. A program that still waits after many of those is
// reported as a hang. No gtest here: a broken check prints and aborts, which
// libFuzzer records as a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/host.h"

namespace dbdel::fuzzing {

using keys::kEnter;
using keys::kEsc;
inline constexpr std::uint16_t kLetterN = keys::AsciiKey('n');
// Not a key: the keys after it are not seen as typed ahead of those before.
inline constexpr std::uint16_t kPause = 0xFFFF;

// Keys that end whatever the program waits in: Esc leaves the selection, the
// confirmation, the message window and the report; "n" gives up the retry
// prompt. The pauses let the message window see Esc as the last key.
inline constexpr std::uint16_t kEndingKeys[] = {kEsc, kPause, kLetterN, kPause};

// Decodes fuzz bytes into keys: 00h-7Fh that character (scan code 0; 00h is
// the extended key with scan code 0), 80h-EFh the extended key with scan
// code (byte - 80h), F0h followed by a byte that character with scan code 0
// (the characters 80h-FFh typed as Alt+digits), F1h followed by two bytes a
// raw BIOS word (little-endian), FFh a pause; F2h-FEh are skipped.
std::vector<std::uint16_t> DecodeKeys(std::span<const std::uint8_t> bytes);

// Prints what went wrong and aborts.
[[noreturn]] void Fail(std::string_view what);

class FuzzHost : public Host {
 public:
  // keys, then the ending cycle until max_ending ending keys have been taken.
  FuzzHost(std::vector<std::uint16_t> keys, std::span<const std::uint16_t> ending, int max_ending = 200);

  std::uint16_t WaitKey() override;
  bool KeyWaiting(int wait_ms) override;
  void Present(const DisplayedPage& page) override;
  void Tone(int) override {}
  void Sleep(int) override {}
  LocalTime Now() override { return LocalTime{2026, 12, 22, 2, 14, 5, 9, 0}; }

  // The last presented page; an empty page when none was presented.
  const DisplayedPage& last_page() const { return last_page_; }
  bool presented() const { return presented_; }

 private:
  std::uint16_t At(std::size_t i) const;

  std::vector<std::uint16_t> keys_;
  std::vector<std::uint16_t> ending_;
  std::size_t max_total_;
  std::size_t next_ = 0;
  DisplayedPage last_page_;
  bool presented_ = false;
};

}  // namespace dbdel::fuzzing
