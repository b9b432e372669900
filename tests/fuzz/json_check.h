// Checks of the program's text output for the fuzz targets, written apart
// from the program's own readers: well-formed UTF-8 without control
// characters, and one valid JSON array (RFC 8259).
#pragma once

#include <cstddef>
#include <string_view>

namespace dbdel::fuzzing {

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// values above 10FFFFh) with no control character (C0, DEL or C1) but line
// ends and, when tabs, tabs, and ends in a line end unless it is empty.
// lines gets the line ends; fault what is wrong.
bool CheckUtf8Lines(std::string_view text, bool tabs, std::size_t& lines, const char*& fault);

// Whether the whole text is one JSON array (blanks around it); objects gets
// the objects among its elements.
bool ValidJsonArray(std::string_view text, std::size_t& objects);

}  // namespace dbdel::fuzzing
