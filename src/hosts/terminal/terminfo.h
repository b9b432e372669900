// Terminal descriptions in terminfo's compiled form, read without a library:
// finding the file of a terminal type, reading the standard capabilities the
// program uses, and expanding parameterised strings.
//
// A compiled description (term(5)) is little-endian throughout. A header of
// six 16-bit numbers (the magic, the size of the names, the counts of
// booleans, numbers and strings, the size of the string table) is followed by
// the names, one byte per boolean, a pad byte where that ends on an odd
// offset, the numbers (16-bit, or 32-bit in the form with the other magic),
// a 16-bit offset per string into the string table, and the table. What
// follows the table (user-defined capabilities) is not read. Every count and
// offset is checked against the file's length before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::terminfo {

inline constexpr std::uint16_t kLegacyMagic = 0432;  // 16-bit numbers
inline constexpr std::uint16_t kWideMagic = 01036;   // 32-bit numbers
inline constexpr std::size_t kHeaderSize = 12;

enum class Kind : std::uint8_t { kFlag, kNumber, kString };

// A capability: its kind and its place in the standard order of its kind.
struct Cap {
  Kind kind;
  std::uint16_t index;
};

// One terminal's description, as read from its file.
class Description {
 public:
  // The description in bytes; nullopt when its header, names or sections do
  // not fit in them or the magic is neither form's.
  static std::optional<Description> Parse(std::vector<std::uint8_t> bytes);

  bool Flag(Cap cap) const;
  // -1 where the description has no such number.
  int Number(Cap cap) const;
  // nullopt where it has no such string.
  std::optional<std::string_view> String(Cap cap) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t flags_at_ = 0, numbers_at_ = 0, strings_at_ = 0, table_at_ = 0;
  std::size_t flag_count_ = 0, number_count_ = 0, string_count_ = 0, table_size_ = 0;
  std::size_t number_size_ = 2;
};

// The description of terminal type name: from $TERMINFO, $HOME/.terminfo,
// each folder of $TERMINFO_DIRS, then the folders built in, the first that
// holds a readable file for it. A set-user-ID or set-group-ID process reads
// none of those variables. A name that could leave its folder (empty, ".",
// "..", holding "/") finds nothing.
std::optional<Description> FindDescription(std::string_view name);

// The folders searched after the environment's, colon-separated.
std::string_view BuiltInFolders();

// Expands the parameterised string cap with up to nine integer parameters
// (those not given are 0). Static variables (%PA..%PZ) keep their values for
// the process; dynamic ones (%Pa..%Pz) start at 0 in each expansion.
std::string Expand(std::string_view cap, std::span<const int> params);

}  // namespace dbdel::terminfo
