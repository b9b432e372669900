// Snapshots of the emulated PC's memory, and where they differ.
#include "fuzz/memory_watch.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "pc/machine_state.h"
#include "pc/memory.h"

namespace dbdel::fuzzing {
namespace {

// The memory as the PC sees it: video memory is filled blank on its first
// use, so both segments are put in use before the bytes are read (without
// counting as the program's activity).
const std::uint8_t* SeenMemory() {
  detail::MachineState& m = detail::Machine();
  const bool activity = m.activity;
  VideoSegmentBytes(kMonoSegment);
  VideoSegmentBytes(kColourSegment);
  m.activity = activity;
  return m.memory.get();
}

}  // namespace

const std::vector<std::uint8_t>& SnapshotMemory() {
  // One buffer for the process: a fresh megabyte per input costs more than the run.
  static std::vector<std::uint8_t> snapshot;
  const std::uint8_t* const memory = SeenMemory();
  snapshot.assign(memory, memory + detail::kMemoryBytes);
  return snapshot;
}

std::optional<std::uint32_t> ChangedOutside(const std::vector<std::uint8_t>& before,
                                            std::initializer_list<AddressRange> allowed) {
  const std::span<const std::uint8_t> now(SeenMemory(), detail::kMemoryBytes);
  std::vector<AddressRange> skip(allowed);
  std::sort(skip.begin(), skip.end(), [](const AddressRange& a, const AddressRange& b) { return a.begin < b.begin; });
  // Compares the gaps between the allowed ranges, each as one block.
  std::uint32_t from = 0;
  auto compare_to = [&](std::uint32_t to) -> std::optional<std::uint32_t> {
    if (to > from && std::memcmp(now.data() + from, before.data() + from, to - from) != 0) {
      const auto at = std::mismatch(now.begin() + from, now.begin() + to, before.begin() + from);
      if (at.first != now.begin() + to) return static_cast<std::uint32_t>(at.first - now.begin());
    }
    return std::nullopt;
  };
  for (const AddressRange& range : skip) {
    if (auto at = compare_to(std::min<std::uint32_t>(range.begin, static_cast<std::uint32_t>(now.size())))) return at;
    from = std::max(from, range.end);
  }
  return compare_to(static_cast<std::uint32_t>(now.size()));
}

}  // namespace dbdel::fuzzing
