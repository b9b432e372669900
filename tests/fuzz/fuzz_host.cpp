// The fuzz targets' host and the decoding of fuzz bytes into keys.
#include "fuzz/fuzz_host.h"

#include <cstdio>
#include <cstdlib>

namespace dbdel::fuzzing {

std::vector<std::uint16_t> DecodeKeys(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint16_t> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      keys.push_back(b);
    } else if (b < 0xF0) {
      keys.push_back(static_cast<std::uint16_t>((b - 0x80) << 8));
    } else if (b == 0xF0 && i + 1 < bytes.size()) {
      keys.push_back(bytes[++i]);
    } else if (b == 0xF1 && i + 2 < bytes.size()) {
      const auto word = static_cast<std::uint16_t>(bytes[i + 1] | bytes[i + 2] << 8);
      i += 2;
      // A raw word that happens to be the pause marker is still a key press.
      keys.push_back(word == kPause ? std::uint16_t{0xFFFE} : word);
    } else if (b == 0xFF) {
      keys.push_back(kPause);
    }
  }
  return keys;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

FuzzHost::FuzzHost(std::vector<std::uint16_t> keys, std::span<const std::uint16_t> ending, int max_ending)
    : keys_(std::move(keys)), ending_(ending.begin(), ending.end()) {
  max_total_ = keys_.size() + static_cast<std::size_t>(max_ending);
}

std::uint16_t FuzzHost::At(std::size_t i) const {
  if (i < keys_.size()) return keys_[i];
  return ending_[(i - keys_.size()) % ending_.size()];
}

std::uint16_t FuzzHost::WaitKey() {
  while (At(next_) == kPause) ++next_;
  if (next_ >= max_total_) Fail("the program still waits for keys after the ending keys: it does not end");
  return At(next_++);
}

bool FuzzHost::KeyWaiting(int wait_ms) {
  // Waiting lets the keys after a pause arrive; an instant check does not.
  if (wait_ms != 0) {
    while (At(next_) == kPause) ++next_;
  }
  if (next_ >= max_total_) Fail("the program still polls for keys after the ending keys: it does not end");
  return At(next_) != kPause;
}

void FuzzHost::Present(const DisplayedPage& page) {
  last_page_ = page;
  presented_ = true;
}

}  // namespace dbdel::fuzzing
