// Text for JSON and hexadecimal output: a string's RFC 8259 form and bytes
// as lower-case hex digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

// The text as a JSON string, quotes included (RFC 8259 escapes).
std::string JsonString(std::string_view utf8_text);
// The bytes as lower-case hexadecimal, two digits each.
std::string HexBytes(std::string_view bytes);
// Writes each of count bytes as two lower-case hex digits at `at` and
// returns where they end.
char* WriteHex(char* at, const std::uint8_t* bytes, std::size_t count);

}  // namespace dbdel
