// The script mode's lines: --list's lines and --json's objects, written in
// place for listings of millions of names, straight from the record's
// bytes. A name is written as its safe text (text/name_text.h); JSON output
// is UTF-8 whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "dblist/database_entry.h"
#include "dblist/list_core.h"
#include "script/script_output.h"
#include "text/name_text.h"

namespace dbdel {

// A record's name field (DatabaseEntry::NameField): the name is its first
// length bytes, length at most its 10.
using NameField = std::span<const std::uint8_t, kNameCapacity>;
enum class ListFormat {
  Names,    // a name a line
  Records,  // the record number, a tab, the name
  Json,     // one array of {"record", "name", "bytes"}
};

// Writes every entry in use of the open list to out, in record order, as it
// is read; the JSON array is closed only when the whole list was read.
ListResult WriteListing(DbList& list, ListFormat format, const NameCharset& charset, ScriptOutput& out);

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

// --remove NAME's match over a whole list: NameTextIs, with the common
// answers (a plain text beside a name of another length, or of other
// bytes) found from the bytes alone, a few words at a time.
class NameMatch {
 public:
  NameMatch(std::string_view text, const NameCharset& charset);
  bool operator()(EntryView entry) const {
    const std::size_t length = entry.NameLength();
    if (plain_) {
      // Every byte's text is at least one byte, and only a one-byte one is
      // ASCII, so only a name of the text's length can match; one of the
      // text's own bytes does. Other bytes show as other ASCII only as a
      // blank (00h) or '?' (outside UTF-8), so without those in the text, a
      // name of other bytes does not match.
      if (length != text_.size()) return false;
      if (SameBytes(entry)) return true;
      if (by_bytes_) return false;
    }
    return NameTextIs(entry.NameField(), length, charset_, text_);
  }
  // Calls take(EntryInUseView) for each entry in use of the run that
  // matches, in record order.
  template <typename Take>
  void ForEachMatch(const EntryRun& run, Take&& take) const {
    if (!plain_ || !by_bytes_) {
      run.ForEachInUse([&](const EntryInUseView& in_use) {
        if ((*this)(in_use.entry)) take(in_use);
      });
      return;
    }
    // Only the text's own bytes match: every record of the run is tested
    // without a branch, and the entries in use among those that match are
    // handed out. A length byte above 10 is a name of 10, so for a text of
    // 10 the length is tested apart.
    const auto same_in = [this, &run](auto ten) {
      std::uint64_t same = 0;
      const std::uint8_t* record = run.bytes;
      for (std::int32_t i = 0; i < run.count; ++i, record += kEntrySize) {
        const EntryView entry(record);
        auto equal = static_cast<std::uint64_t>(SameBytes(entry));
        if constexpr (decltype(ten)::value) {
          equal &= static_cast<std::uint64_t>(entry.NameLength() == kNameCapacity);
        }
        same |= equal << i;
      }
      return same;
    };
    const std::uint64_t same = text_.size() == kNameCapacity ? same_in(std::true_type()) : same_in(std::false_type());
    EntryRun{run.bytes, run.first, run.count, run.in_use & same}.ForEachInUse(take);
  }

 private:
  // Whether the record's length byte and name are the plain text's (its
  // length byte aside, for a text of 10 bytes), as two words.
  bool SameBytes(EntryView entry) const {
    const std::span<const std::uint8_t, 1 + kNameCapacity> bytes = entry.LengthAndName();
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, bytes.data(), sizeof head);
    std::memcpy(&tail, bytes.data() + kTailAt, sizeof tail);
    return (((head ^ head_) & head_mask_) | ((tail ^ tail_) & tail_mask_)) == 0;
  }

  std::string_view text_;
  const NameCharset& charset_;
  bool plain_ = false;     // the text is printable ASCII, of at most 10 bytes
  bool by_bytes_ = false;  // ...and holds no ' ' or '?', which other bytes may show as
  // The text as a record's length byte and name (EntryView::LengthAndName),
  // in two words, its bytes 0-7 and 7-10, and the bits of them it covers:
  // the length byte is left out for a text of 10 bytes.
  static constexpr std::size_t kTailAt = 7;
  std::uint64_t head_ = 0;
  std::uint64_t head_mask_ = 0;
  std::uint32_t tail_ = 0;
  std::uint32_t tail_mask_ = 0;
};
// Room that WriteJsonEntry needs.
inline constexpr std::size_t kJsonEntryRoom = 160;
// Writes one object of --json's array at `at` and returns where it ends:
// the name as the code page's glyphs in UTF-8, the bytes in hex.
char* WriteJsonEntry(char* at, std::int32_t record, NameField field, std::size_t length, const GlyphTable& glyphs);
// One object of --json's array, without separators.
void AppendJsonEntry(std::string& out, std::int32_t record, std::string_view name_bytes, const GlyphTable& glyphs);

}  // namespace dbdel
