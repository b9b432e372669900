// The files the benchmarks run on: a DBList of a given number of records,
// all deleted but the last 20, which hold the menu's 20 names, and a CONTROL.
// Both are written byte by byte in the program's formats (little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::bench {

// The names of the menu, in the order the menus show them.
inline constexpr std::array<std::string_view, 20> kMenuNames = {
    "ALPHA", "BRAVO",    "CHARLIE", "DELTA",  "ECHO",   "FOXTROT", "GOLF",  "HOTEL",  "INDIA",  "JULIETT",
    "KILO",  "LIMA",     "MIKE",    "NOVEMBER", "OSCAR", "PAPA",    "QUEBEC", "ROMEO", "SIERRA", "TANGO"};

inline constexpr std::uint16_t kListRecordSize = 15;

// The screen colours of the CONTROL the benchmarks use: bright white on
// blue for ordinary text, yellow on red for the current name.
inline constexpr std::uint8_t kForeground = 15;
inline constexpr std::uint8_t kBackground = 1;
inline constexpr std::int16_t kNormalAttr = 0x1F;
inline constexpr std::int16_t kEntryAttr = 0x4E;

// A DBList of records data records (at least 20): records 1 to records - 20
// deleted (each holding the free chain's link to the one before it), the
// last 20 in use with the menu's names. The header's free count stays 0, as
// this system leaves it.
std::vector<std::uint8_t> ListImage(std::int32_t records);

// The 10-byte CONTROL record.
std::vector<std::uint8_t> ControlImage();

// Writes bytes to path; false on failure.
bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace dbdel::bench
