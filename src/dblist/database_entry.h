// DatabaseEntry: the 15-byte data record of DBList. Little-endian:
//   bytes 0-3   EntryStatus, signed; 0 = in use, anything else = deleted (the
//               record-file layer's free-chain link)
//   byte  4     the length of DatabaseName, 0 to 10
//   bytes 5-14  the name's characters; only the first length bytes count
// In memory it is the same 15 bytes, decoded on demand.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dbdel {

inline constexpr std::uint16_t kEntrySize = 15;
inline constexpr std::size_t kNameCapacity = 10;

struct DatabaseEntry {
  std::array<std::uint8_t, kEntrySize> bytes{};

  std::int32_t EntryStatus() const;
  // The name; a length byte above 10 shows all 10 name bytes, never more.
  std::string DatabaseName() const;
};

}  // namespace dbdel
