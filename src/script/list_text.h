// The script mode's text: database names as people and programs read them.
//
// A name is code page 437 bytes (at most 10). Written out, it can never put
// a control character, a line break or an escape sequence into the output:
// in a UTF-8 locale each byte is its glyph (01h-1Fh and 7Fh as the PC's
// pictures, 00h as a blank); elsewhere bytes 20h-7Eh stand for themselves
// and every other byte is '?'. JSON output is UTF-8 whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

// The name as --list writes it: glyphs in UTF-8, or ASCII with '?'.
std::string NameText(std::string_view name_bytes, bool utf8);
// Appends NameText(name_bytes, utf8) to out.
void AppendNameText(std::string& out, std::string_view name_bytes, bool utf8);
// The text as a JSON string, quotes included (RFC 8259 escapes).
std::string JsonString(std::string_view utf8_text);
// The bytes as lower-case hexadecimal, two digits each.
std::string HexBytes(std::string_view bytes);
// The bytes of a record's name field: a name is its first length bytes.
inline constexpr std::size_t kNameFieldBytes = 10;
// Room that WriteListLine needs.
inline constexpr std::size_t kListLineRoom = 12 + kNameFieldBytes * 3 + 2;
// Writes one line of --list at `at` and returns where it ends: the name is
// the first length bytes (at most 10) of a 10-byte name field.
char* WriteListLine(char* at, std::int32_t record, const std::uint8_t* field, std::size_t length, bool utf8,
                    bool records);
// One line of --list: the name, or the record number, a tab and the name.
void AppendListLine(std::string& out, std::int32_t record, std::string_view name_bytes, bool utf8, bool records);
// Room that WriteJsonEntry needs.
inline constexpr std::size_t kJsonEntryRoom = 160;
// Writes one object of --json's array at `at`, for the first length bytes
// of a 10-byte name field, and returns where it ends.
char* WriteJsonEntry(char* at, std::int32_t record, const std::uint8_t* field, std::size_t length);
// One object of --json's array, without separators.
void AppendJsonEntry(std::string& out, std::int32_t record, std::string_view name_bytes);

}  // namespace dbdel
