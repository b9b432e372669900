// The script mode's lines: --list's lines and --json's objects, written in
// place for listings of millions of names. A name is written as its safe
// text (text/name_text.h); JSON output is UTF-8 whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbdel {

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
