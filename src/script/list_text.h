// The script mode's lines: --list's lines and --json's objects, written in
// place for listings of millions of names, straight from the record's
// bytes. A name is written as its safe text (text/name_text.h); JSON output
// is UTF-8 whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dblist/database_entry.h"
#include "text/name_text.h"

namespace dbdel {

// A record's name field (DatabaseEntry::NameField): the name is its first
// length bytes, length at most its 10.
using NameField = std::span<const std::uint8_t, kNameCapacity>;
// Room that WriteListLine needs.
inline constexpr std::size_t kListLineRoom = 12 + kNameCapacity * 3 + 2;
// Writes one line of --list at `at` and returns where it ends.
char* WriteListLine(char* at, std::int32_t record, NameField field, std::size_t length, const NameCharset& charset,
                    bool records);
// One line of --list: the name, or the record number, a tab and the name.
void AppendListLine(std::string& out, std::int32_t record, std::string_view name_bytes, const NameCharset& charset,
                    bool records);
// Whether the name, as WriteListLine writes it, is text: --remove NAME's
// match, made without a string.
bool NameTextIs(NameField field, std::size_t length, const NameCharset& charset, std::string_view text);
// Room that WriteJsonEntry needs.
inline constexpr std::size_t kJsonEntryRoom = 160;
// Writes one object of --json's array at `at` and returns where it ends:
// the name as the code page's glyphs in UTF-8, the bytes in hex.
char* WriteJsonEntry(char* at, std::int32_t record, NameField field, std::size_t length, const GlyphTable& glyphs);
// One object of --json's array, without separators.
void AppendJsonEntry(std::string& out, std::int32_t record, std::string_view name_bytes, const GlyphTable& glyphs);

}  // namespace dbdel
