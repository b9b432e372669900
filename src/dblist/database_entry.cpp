// Decoding of DBList's data records.
#include "dblist/database_entry.h"

#include <algorithm>

namespace dbdel {

std::int32_t DatabaseEntry::EntryStatus() const {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::string DatabaseEntry::DatabaseName() const {
  const std::size_t length = std::min<std::size_t>(bytes[4], kNameCapacity);
  return std::string(bytes.begin() + 5, bytes.begin() + 5 + static_cast<std::ptrdiff_t>(length));
}

}  // namespace dbdel
