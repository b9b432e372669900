// Decoding of DBList's data records.
#include "dblist/database_entry.h"

#include <algorithm>

#include "pc/little_endian.h"

namespace dbdel {

// Bytes FF FF FF FF come out as -1, the free chain's end value.
std::int32_t DatabaseEntry::EntryStatus() const { return static_cast<std::int32_t>(Le32(bytes, 0)); }

std::string EntryView::DatabaseName() const {
  const std::span<const std::uint8_t> name = NameField().first(NameLength());
  return std::string(name.begin(), name.end());
}

}  // namespace dbdel
