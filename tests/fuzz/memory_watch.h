// Where the program wrote in the emulated PC's memory: a copy of the whole
// 1 MiB taken before, compared with the memory after, address by address.
// Linear addresses (segment x 16 + offset).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace dbdel::fuzzing {

// A half-open range of linear addresses.
struct AddressRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

inline constexpr AddressRange kMonoVideo{0xB0000, 0xB1000};
inline constexpr AddressRange kColourVideo{0xB8000, 0xC0000};
// The BIOS data area's cursor positions of the eight pages and the cursor shape.
inline constexpr AddressRange kBiosCursor{0x450, 0x462};

// A copy of the session's memory now; it replaces the copy taken before.
const std::vector<std::uint8_t>& SnapshotMemory();

// The first address outside every allowed range whose byte differs from the
// snapshot, or none.
std::optional<std::uint32_t> ChangedOutside(const std::vector<std::uint8_t>& before,
                                            std::initializer_list<AddressRange> allowed);

}  // namespace dbdel::fuzzing
