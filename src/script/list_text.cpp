// Names as text; see list_text.h.
#include "script/list_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "text/json_text.h"
#include "text/json_writer.h"
#include "text/name_text.h"

namespace dbdel {

namespace {

// The high bit of each byte of a field's two words (bytes 0-7, 8-9) that a
// name of each length covers.
struct Kept {
  std::uint64_t low;
  std::uint64_t high;
};
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
constexpr std::array<Kept, kNameCapacity + 1> kKept = [] {
  std::array<Kept, kNameCapacity + 1> kept{};
  for (std::size_t length = 0; length <= kNameCapacity; ++length) {
    for (std::size_t i = 0; i < length; ++i) (i < 8 ? kept[length].low : kept[length].high) |= 0x80ULL << (8 * (i % 8));
  }
  return kept;
}();

// The field's bytes 0-7 and 8-9 as two words. Plain words, not an array: a
// pair stored and read back as one vector stalls the store's forwarding.
struct NameWords {
  std::uint64_t low;
  std::uint64_t high;
};
// Always inlined, as PlainName and PlainJsonName are: each is a few
// instructions a name, which a call would double.
[[gnu::always_inline]] inline NameWords WordsOf(NameField field) {
  std::uint64_t low = 0;
  std::uint16_t high = 0;
  std::memcpy(&low, field.data(), sizeof low);
  std::memcpy(&high, field.data() + sizeof low, sizeof high);
  return {low, high};
}

// The tests below work on whole words and flag each byte by its high bit;
// a byte's borrow or carry reaches only the bytes above it, which stand
// later in the field. A flag is kept only for the name's own bytes: a byte
// past the name changes no flag of the name's, and one of the name's that
// passes a borrow on is flagged itself.
// The high bit of each byte of x that is zero.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) { return (x - kOnes) & ~x & kHighs; }
// The high bit of each byte of x below 20h or above 7Eh.
constexpr std::uint64_t OutsideBytes(std::uint64_t x) {
  return ((x - kOnes * 0x20) & ~x & kHighs) | (((x + kOnes * (127 - 0x7E)) | x) & kHighs);
}

// Whether the first length bytes of the 10-byte field are all printable
// ASCII (20h-7Eh), eight bytes at a time: a listing of millions of names
// spends its time here.
[[gnu::always_inline]] inline bool PlainName(NameField field, std::size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < length; ++i) {
      if (field[i] < 0x20 || field[i] > 0x7E) return false;
    }
    return true;
  }
  const NameWords w = WordsOf(field);
  const Kept& kept = kKept[length];
  return ((OutsideBytes(w.low) & kept.low) | (OutsideBytes(w.high) & kept.high)) == 0;
}

// PlainName, and no '"' or '\', which JSON escapes.
[[gnu::always_inline]] inline bool PlainJsonName(NameField field, std::size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    if (!PlainName(field, length)) return false;
    for (std::size_t i = 0; i < length; ++i) {
      if (field[i] == '"' || field[i] == '\\') return false;
    }
    return true;
  }
  const NameWords w = WordsOf(field);
  constexpr std::uint64_t kQuotes = kOnes * '"';
  constexpr std::uint64_t kBackslashes = kOnes * '\\';
  const Kept& kept = kKept[length];
  return (((OutsideBytes(w.low) | ZeroBytes(w.low ^ kQuotes) | ZeroBytes(w.low ^ kBackslashes)) & kept.low) |
          ((OutsideBytes(w.high) | ZeroBytes(w.high ^ kQuotes) | ZeroBytes(w.high ^ kBackslashes)) & kept.high)) == 0;
}

// Appends what `write` writes for the name: the name is put into a 10-byte
// field first, as the writers read whole fields, with `room` reserved.
template <typename Writer>
void AppendFromField(std::string& out, std::size_t room, std::string_view name_bytes, Writer write) {
  std::array<std::uint8_t, kNameCapacity> field{};
  const std::size_t length = std::min(name_bytes.size(), kNameCapacity);
  std::memcpy(field.data(), name_bytes.data(), length);
  const std::size_t start = out.size();
  out.resize(start + room);
  char* end = write(out.data() + start, NameField(field), length);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// A record's number as written: from 1, none below 0.
std::uint32_t RecordNumber(std::int32_t record) { return record < 0 ? 0u : static_cast<std::uint32_t>(record); }

}  // namespace

char* WriteListLine(char* at, std::int32_t record, NameField field, std::size_t length, const NameCharset& charset,
                    bool records) {
  if (records) {
    at = WriteDecimal(at, RecordNumber(record));
    *at++ = '\t';
  }
  if (PlainName(field, length)) {
    std::memcpy(at, field.data(), field.size());
    at += length;
  } else {
    at = WriteNameText(at, std::string_view(reinterpret_cast<const char*>(field.data()), length), charset);
  }
  *at++ = '\n';
  return at;
}

bool NameTextIs(NameField field, std::size_t length, const NameCharset& charset, std::string_view text) {
  // A glyph is one to three bytes.
  if (text.size() < length || text.size() > length * 3) return false;
  if (PlainName(field, length)) return text.size() == length && std::memcmp(field.data(), text.data(), length) == 0;
  char written[kNameCapacity * 3 + 1];
  const char* end =
      WriteNameText(written, std::string_view(reinterpret_cast<const char*>(field.data()), length), charset);
  return std::string_view(written, static_cast<std::size_t>(end - written)) == text;
}

NameMatch::NameMatch(std::string_view text, const NameCharset& charset) : text_(text), charset_(charset) {
  plain_ = text.size() <= kNameCapacity &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (!plain_) return;
  by_bytes_ = text.find_first_of(" ?") == std::string_view::npos;
  std::array<std::uint8_t, 1 + kNameCapacity> record{};
  std::array<std::uint8_t, 1 + kNameCapacity> covered{};
  record[0] = static_cast<std::uint8_t>(text.size());
  covered[0] = text.size() < kNameCapacity ? 0xFF : 0;
  std::memcpy(record.data() + 1, text.data(), text.size());
  std::memset(covered.data() + 1, 0xFF, text.size());
  std::memcpy(&head_, record.data(), sizeof head_);
  std::memcpy(&head_mask_, covered.data(), sizeof head_mask_);
  std::memcpy(&tail_, record.data() + kTailAt, sizeof tail_);
  std::memcpy(&tail_mask_, covered.data() + kTailAt, sizeof tail_mask_);
}

ListResult WriteListing(DbList& list, ListFormat format, const NameCharset& charset, ScriptOutput& out) {
  // One loop for each form, a run of entries into one room of the output.
  if (format == ListFormat::Json) {
    const GlyphTable& glyphs = charset.glyphs();
    bool first = true;
    ListResult result = ReadEntryBlocks(list, [&](const EntryBlock& block) {
      constexpr std::string_view kFirst = "[\n  ";
      constexpr std::string_view kNext = ",\n  ";
      for (std::size_t k = 0; k < block.Runs(); ++k) {
        const EntryRun run = block.Run(k);
        char* at = out.Room((kNext.size() + kJsonEntryRoom) * static_cast<std::size_t>(run.InUseCount()));
        run.ForEachInUse([&](const EntryInUseView& in_use) {
          const std::string_view before = first ? kFirst : kNext;
          std::memcpy(at, before.data(), before.size());
          at = WriteJsonEntry(at + before.size(), in_use.record, in_use.entry.NameField(), in_use.entry.NameLength(),
                              glyphs);
          first = false;
        });
        out.Advance(at);
      }
    });
    if (result.outcome == ListOutcome::Succeeded) out.Append(first ? "[]\n" : "\n]\n");
    return result;
  }
  // A loop for each of the two forms of line, whose form is then known
  // where each line is written.
  const auto write_lines = [&](auto records) {
    return ReadEntryBlocks(list, [&](const EntryBlock& block) {
      for (std::size_t k = 0; k < block.Runs(); ++k) {
        const EntryRun run = block.Run(k);
        char* at = out.Room(kListLineRoom * static_cast<std::size_t>(run.InUseCount()));
        run.ForEachInUse([&](const EntryInUseView& in_use) {
          at =
              WriteListLine(at, in_use.record, in_use.entry.NameField(), in_use.entry.NameLength(), charset, records());
        });
        out.Advance(at);
      }
    });
  };
  return format == ListFormat::Records ? write_lines(std::true_type()) : write_lines(std::false_type());
}

void AppendListLine(std::string& out, std::int32_t record, std::string_view name_bytes, const NameCharset& charset,
                    bool records) {
  AppendFromField(out, kListLineRoom, name_bytes, [&](char* at, NameField field, std::size_t length) {
    return WriteListLine(at, record, field, length, charset, records);
  });
}

char* WriteJsonEntry(char* at, std::int32_t record, NameField field, std::size_t length, const GlyphTable& glyphs) {
  at = WriteJsonKey<"record", true>(at);
  at = WriteDecimal(at, RecordNumber(record));
  at = WriteJsonKey<"name", false>(at);
  *at++ = '"';
  if (PlainJsonName(field, length)) {
    std::memcpy(at, field.data(), field.size());
    at += length;
  } else {
    // A glyph is never a control character, so only '"' and '\' are escaped.
    for (std::size_t i = 0; i < length; ++i) {
      const Utf8Glyph& glyph = glyphs.utf8[field[i]];
      if (glyph.length == 1 && (glyph.bytes[0] == '"' || glyph.bytes[0] == '\\')) *at++ = '\\';
      std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
      at += glyph.length;
    }
  }
  *at++ = '"';
  at = WriteJsonKey<"bytes", false>(at);
  *at++ = '"';
  at = WriteHex(at, field.data(), length);
  *at++ = '"';
  *at++ = '}';
  return at;
}

void AppendJsonEntry(std::string& out, std::int32_t record, std::string_view name_bytes, const GlyphTable& glyphs) {
  AppendFromField(out, kJsonEntryRoom, name_bytes, [&](char* at, NameField field, std::size_t length) {
    return WriteJsonEntry(at, record, field, length, glyphs);
  });
}

}  // namespace dbdel
