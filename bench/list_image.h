// The files the benchmarks run on: a DBList of a given number of records,
// all deleted but the last 20, which hold the menu's 20 names, or all in
// use; and a CONTROL, written by the project's one writer of the two formats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel::bench {

// The names of the menu, in the order the menus show them.
inline constexpr std::array<std::string_view, 20> kMenuNames = {
    "ALPHA", "BRAVO", "CHARLIE", "DELTA",    "ECHO",  "FOXTROT", "GOLF",   "HOTEL", "INDIA",  "JULIETT",
    "KILO",  "LIMA",  "MIKE",    "NOVEMBER", "OSCAR", "PAPA",    "QUEBEC", "ROMEO", "SIERRA", "TANGO"};

// Writes a DBList of records data records (at least 20) to path, one record
// at a time, so that memory stays flat at any size: records 1 to
// records - 20 deleted (each holding the free chain's link to the one
// before it), the last 20 in use with the menu's names. The header's free
// count stays 0, as this system leaves it. False on failure.
bool WriteListFile(const std::string& path, std::int32_t records);

// Writes a DBList of records data records, every one in use, named "DB"
// and its record number in seven digits (DB0000001), so that each name is
// one entry's: the listing's and a removal's match at scale. False on
// failure.
bool WriteAllInUseListFile(const std::string& path, std::int32_t records);

// Writes the CONTROL the benchmarks use: bright white on blue for ordinary
// text, yellow on red for the current name. False on failure.
bool WriteControlFile(const std::string& path);

}  // namespace dbdel::bench
