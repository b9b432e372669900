// DatabaseEntry: a data record of DBList (records/record_file.h describes
// the file), its 15 bytes as on disk, decoded on demand: bytes 0-3 the
// EntryStatus (0 in use, anything else deleted: the free chain's link),
// byte 4 the length of DatabaseName, bytes 5-14 the name field. EntryView
// decodes the same bytes where they lie, in a block the list core read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace dbdel {

inline constexpr std::uint16_t kEntrySize = 15;
inline constexpr std::size_t kNameCapacity = 10;

// A record's 15 bytes as on disk.
using EntryBytes = std::array<std::uint8_t, kEntrySize>;

// Whether the record whose bytes start at record is an entry in use: its
// status, bytes 0 to 3, is 0. One load tells, for the list core's scan.
inline bool RecordInUse(const std::uint8_t* record) {
  std::uint32_t status = 0;
  std::memcpy(&status, record, sizeof status);
  return status == 0;
}

struct DatabaseEntry;

// A record's 15 bytes where they lie, decoded on demand; it is valid only
// while they stay where they are (a caller copies what it keeps).
class EntryView {
 public:
  explicit EntryView(const std::uint8_t* bytes) : bytes_(bytes) {}

  bool InUse() const { return RecordInUse(bytes_); }
  // The name field's 10 bytes, of which the first NameLength() are the name.
  std::span<const std::uint8_t, kNameCapacity> NameField() const {
    return std::span<const std::uint8_t, kNameCapacity>(bytes_ + kNameFieldStart, kNameCapacity);
  }
  // The length byte and the name field, bytes 4 to 14, where they lie: for
  // a match of whole words.
  std::span<const std::uint8_t, 1 + kNameCapacity> LengthAndName() const {
    return std::span<const std::uint8_t, 1 + kNameCapacity>(bytes_ + kNameLengthByte, 1 + kNameCapacity);
  }
  // The name's length: the length byte, where one above 10 counts as all 10 bytes.
  std::size_t NameLength() const { return std::min<std::size_t>(bytes_[kNameLengthByte], kNameCapacity); }
  // The name: the first NameLength() bytes of the field.
  std::string DatabaseName() const;
  // The record's bytes, copied.
  DatabaseEntry Copy() const;

 private:
  static constexpr std::size_t kNameLengthByte = 4;
  static constexpr std::size_t kNameFieldStart = 5;
  const std::uint8_t* bytes_;
};

struct DatabaseEntry {
  EntryBytes bytes{};

  std::int32_t EntryStatus() const;
  EntryView View() const { return EntryView(bytes.data()); }
  bool InUse() const { return View().InUse(); }
  std::span<const std::uint8_t, kNameCapacity> NameField() const { return View().NameField(); }
  std::size_t NameLength() const { return View().NameLength(); }
  std::string DatabaseName() const { return View().DatabaseName(); }
};

inline DatabaseEntry EntryView::Copy() const {
  DatabaseEntry entry;
  std::memcpy(entry.bytes.data(), bytes_, kEntrySize);
  return entry;
}

}  // namespace dbdel
