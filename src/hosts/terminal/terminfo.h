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

enum class Kind : std::uint8_t { kFlag, kNumber, kString };

// A capability: its kind and its place in the standard order of its kind.
struct Cap {
  Kind kind;
  std::uint16_t index;
};

struct NamedCap {
  std::string_view name;
  Cap cap;
};

// The standard capabilities the program reads, with their places.
inline constexpr NamedCap kCaps[] = {
    {"am", {Kind::kFlag, 1}},        {"xenl", {Kind::kFlag, 4}},      {"gn", {Kind::kFlag, 6}},
    {"hc", {Kind::kFlag, 7}},        {"bce", {Kind::kFlag, 28}},      {"cols", {Kind::kNumber, 0}},
    {"lines", {Kind::kNumber, 2}},   {"colors", {Kind::kNumber, 13}}, {"bel", {Kind::kString, 1}},
    {"cr", {Kind::kString, 2}},      {"clear", {Kind::kString, 5}},   {"el", {Kind::kString, 6}},
    {"hpa", {Kind::kString, 8}},     {"cup", {Kind::kString, 10}},    {"cud1", {Kind::kString, 11}},
    {"home", {Kind::kString, 12}},   {"civis", {Kind::kString, 13}},  {"cub1", {Kind::kString, 14}},
    {"cnorm", {Kind::kString, 16}},  {"cuf1", {Kind::kString, 17}},   {"cuu1", {Kind::kString, 19}},
    {"smacs", {Kind::kString, 25}},  {"blink", {Kind::kString, 26}},  {"bold", {Kind::kString, 27}},
    {"smcup", {Kind::kString, 28}},  {"rev", {Kind::kString, 34}},    {"ech", {Kind::kString, 37}},
    {"rmacs", {Kind::kString, 38}},  {"sgr0", {Kind::kString, 39}},   {"rmcup", {Kind::kString, 40}},
    {"kdch1", {Kind::kString, 59}},  {"kcud1", {Kind::kString, 61}},  {"kf1", {Kind::kString, 66}},
    {"kf10", {Kind::kString, 67}},   {"kf2", {Kind::kString, 68}},    {"kf3", {Kind::kString, 69}},
    {"kf4", {Kind::kString, 70}},    {"kf5", {Kind::kString, 71}},    {"kf6", {Kind::kString, 72}},
    {"kf7", {Kind::kString, 73}},    {"kf8", {Kind::kString, 74}},    {"kf9", {Kind::kString, 75}},
    {"khome", {Kind::kString, 76}},  {"kich1", {Kind::kString, 77}},  {"kcub1", {Kind::kString, 79}},
    {"knp", {Kind::kString, 81}},    {"kpp", {Kind::kString, 82}},    {"kcuf1", {Kind::kString, 83}},
    {"kcuu1", {Kind::kString, 87}},  {"cud", {Kind::kString, 107}},   {"cub", {Kind::kString, 111}},
    {"cuf", {Kind::kString, 112}},   {"cuu", {Kind::kString, 114}},   {"vpa", {Kind::kString, 127}},
    {"acsc", {Kind::kString, 146}},  {"kcbt", {Kind::kString, 148}},  {"smam", {Kind::kString, 151}},
    {"rmam", {Kind::kString, 152}},  {"enacs", {Kind::kString, 155}}, {"kend", {Kind::kString, 164}},
    {"setaf", {Kind::kString, 359}}, {"setab", {Kind::kString, 360}},
};

// The capability of that name; a name outside kCaps does not compile.
consteval Cap Named(std::string_view name) {
  for (const NamedCap& named : kCaps) {
    if (named.name == name) return named.cap;
  }
  throw "not a capability the program reads";
}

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
