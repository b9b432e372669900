// Key decoding; see key_decoder.h.
#include "hosts/terminal/key_decoder.h"

#include <array>

#include "pc/bios_keys.h"
#include "text/cp437_glyphs.h"
#include "text/json_text.h"

namespace dbdel {

namespace {

constexpr char kEscByte = '\x1b';

using keys::FunctionKeyWords;
using keys::ModifiedWords;

// The final byte of ESC [ x / ESC O x, and the number of ESC [ n ~.
struct FinalForm {
  char final;
  ModifiedWords key;
  bool o_form_only = false;  // a key only as ESC O x
};
constexpr std::array<FinalForm, 12> kFinalForms = {{
    {'A', keys::kUpWords},
    {'B', keys::kDownWords},
    {'C', keys::kRightWords},
    {'D', keys::kLeftWords},
    {'H', keys::kHomeWords},
    {'F', keys::kEndWords},
    {'P', FunctionKeyWords(1)},
    {'Q', FunctionKeyWords(2)},
    {'R', FunctionKeyWords(3)},
    {'S', FunctionKeyWords(4)},
    // Keypad Enter in application mode. ESC [ M is not Enter: it starts a
    // mouse report, which must never act as a key.
    {'M', keys::kKeypadEnterWords, true},
    {'Z', keys::kBackTabWords},
}};
// A mouse report of the oldest form: ESC [ M, then button, column and row.
constexpr std::string_view kMouseReport = "\x1b[M";
constexpr std::size_t kMouseReportLength = 6;
struct TildeForm {
  int number;
  ModifiedWords key;
};
constexpr std::array<TildeForm, 20> kTildeForms = {{
    {1, keys::kHomeWords},     {2, keys::kInsWords},       {3, keys::kDelWords},      {4, keys::kEndWords},
    {5, keys::kPgUpWords},     {6, keys::kPgDnWords},      {7, keys::kHomeWords},     {8, keys::kEndWords},
    {11, FunctionKeyWords(1)}, {12, FunctionKeyWords(2)},  {13, FunctionKeyWords(3)}, {14, FunctionKeyWords(4)},
    {15, FunctionKeyWords(5)}, {17, FunctionKeyWords(6)},  {18, FunctionKeyWords(7)}, {19, FunctionKeyWords(8)},
    {20, FunctionKeyWords(9)}, {21, FunctionKeyWords(10)}, {23, keys::kF11Words},     {24, keys::kF12Words},
}};

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (Meta 8 as Alt).
std::uint16_t WithModifier(const ModifiedWords& key, int modifier) {
  const int bits = modifier - 1;
  if (bits <= 0) return key.plain;
  if (bits & 4) return key.ctrl;
  if (bits & (2 | 8)) return key.alt;
  return key.shift;
}

// The PC's Alt word for ESC and c, the terminal's Alt (Meta) form of a key.
std::optional<std::uint16_t> AltWord(char c, std::uint8_t erase) {
  if (c == '\r') return keys::kAltEnter;
  if (static_cast<std::uint8_t>(c) == erase) return keys::kAltBackspace;
  return keys::AltCharacterKey(c);
}

// ESC and one of these bytes (printable, DEL, CR, the erase byte), coming
// together, is one key (or none).
bool TakesAlt(char c, std::uint8_t erase) {
  const auto byte = static_cast<std::uint8_t>(c);
  return (byte >= 0x20 && byte <= 0x7F) || byte == '\r' || byte == erase;
}

// Length of the escape sequence at the front (0: not yet complete), for
// ESC [ params intermediates final, ESC [ [ x and ESC O params final.
std::size_t SequenceLength(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  std::size_t i = 2;
  if (bytes[1] == '[' && bytes[2] == '[') return bytes.size() >= 4 ? 4 : 0;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= bytes.size()) return 0;
  if (bytes[i] < 0x40 || bytes[i] > 0x7E) return i;  // malformed: ends here, dropped
  return i + 1;
}

// The key of an ESC [ / ESC O sequence not in the table: its final form with
// an xterm modifier, or nothing.
std::optional<std::uint16_t> GenericSequence(std::string_view seq) {
  if (seq.size() < 3) return std::nullopt;
  const char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  int numbers[2] = {0, 1};
  int count = 0;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
      if (value > 999) return std::nullopt;
    } else if (c == ';' && count < 1) {
      numbers[count++] = any ? value : 1;
      value = 0;
      any = false;
    } else {
      return std::nullopt;
    }
  }
  if (any) numbers[count++] = value;
  const int modifier = count >= 2 ? numbers[1] : 1;
  if (final == '~') {
    for (const TildeForm& form : kTildeForms) {
      if (form.number == numbers[0]) return WithModifier(form.key, modifier);
    }
    return std::nullopt;
  }
  for (const FinalForm& form : kFinalForms) {
    if (form.final == final && (seq[1] == 'O' || !form.o_form_only)) return WithModifier(form.key, modifier);
  }
  return std::nullopt;
}

void AddFixedForms(KeyTable& table) {
  for (const FinalForm& form : kFinalForms) {
    if (!form.o_form_only) table.sequences.push_back({std::string{kEscByte, '[', form.final}, form.key.plain});
    table.sequences.push_back({std::string{kEscByte, 'O', form.final}, form.key.plain});
  }
  for (const TildeForm& form : kTildeForms) {
    table.sequences.push_back({"\x1b[" + std::to_string(form.number) + "~", form.key.plain});
  }
  // The Linux console's F1-F5.
  for (int n = 1; n <= 5; ++n) {
    table.sequences.push_back(
        {std::string{kEscByte, '[', '[', static_cast<char>('A' + n - 1)}, FunctionKeyWords(n).plain});
  }
}

// How many bytes the lead byte of a UTF-8 character says are to come; 0 for
// a byte that leads none. Only the wait for the rest goes by this: whether
// they make a character is the strict decoder's answer.
std::size_t Utf8LengthToCome(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

DecodedKey DecodeUtf8(const GlyphTable& glyphs, std::string_view bytes, bool timed_out) {
  const std::size_t length = Utf8LengthToCome(static_cast<std::uint8_t>(bytes[0]));
  if (length == 0) return {DecodedKey::Kind::kDropped, 1, 0};
  // A byte that cannot go on the character ends it: what came before it is dropped.
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return timed_out ? DecodedKey{DecodedKey::Kind::kDropped, bytes.size(), 0} : DecodedKey{};
    if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80) return {DecodedKey::Kind::kDropped, i, 0};
  }
  // An overlong form, a surrogate or a value past Unicode's is no key.
  const std::size_t well_formed = Utf8CharLength(bytes, 0);
  const std::optional<std::uint8_t> code =
      well_formed == 0 ? std::nullopt : glyphs.FromUnicode(Utf8CharAt(bytes, 0, well_formed));
  if (!code || *code < 0x80) return {DecodedKey::Kind::kDropped, length, 0};
  return {DecodedKey::Kind::kKey, length, *code};
}

}  // namespace

std::uint16_t KeyWordForByte(std::uint8_t byte, std::uint8_t erase) {
  if (byte == erase) return keys::kBackspace;
  if (byte == 0x7F || byte == 0x08) return keys::kCtrlBackspace;
  return keys::AsciiKey(byte);
}

KeyTable MakeKeyTable(std::uint8_t erase, const std::vector<KeySequence>& described) {
  KeyTable table;
  table.erase = erase;
  for (const KeySequence& key : described) {
    if (key.bytes.size() >= 2 && key.bytes[0] == kEscByte) table.sequences.push_back(key);
  }
  AddFixedForms(table);
  return table;
}

DecodedKey DecodeKey(const KeyTable& table, std::string_view bytes, bool timed_out) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first >= 0x80) return DecodeUtf8(*table.glyphs, bytes, timed_out);
  if (first != 0x1B) return {DecodedKey::Kind::kKey, 1, KeyWordForByte(first, table.erase)};

  // A string of the table, the longest one that matches; or the start of one.
  std::size_t best = 0;
  std::uint16_t best_word = 0;
  bool longer_possible = false;
  for (const KeySequence& key : table.sequences) {
    if (bytes.size() >= key.bytes.size()) {
      if (key.bytes.size() > best && bytes.substr(0, key.bytes.size()) == key.bytes) {
        best = key.bytes.size();
        best_word = key.word;
      }
    } else if (std::string_view(key.bytes).substr(0, bytes.size()) == bytes) {
      longer_possible = true;
    }
  }
  if (bytes.size() == 1) {
    if (!timed_out) return {};
    return {DecodedKey::Kind::kKey, 1, keys::kEsc};
  }
  const char second = bytes[1];
  // A mouse report is dropped whole, its three bytes with it, unless the
  // terminal's description names ESC [ M as one of its keys.
  if (bytes.starts_with(kMouseReport) && best < kMouseReport.size()) {
    if (bytes.size() >= kMouseReportLength) return {DecodedKey::Kind::kDropped, kMouseReportLength, 0};
    if (!timed_out) return {};
    return {DecodedKey::Kind::kDropped, bytes.size(), 0};
  }
  if (second == '[' || second == 'O') {
    const std::size_t length = SequenceLength(bytes);
    if (length == 0 && !timed_out) return {};
    if (length != 0) {
      if (best == length) return {DecodedKey::Kind::kKey, best, best_word};
      if (std::optional<std::uint16_t> word = GenericSequence(bytes.substr(0, length))) {
        return {DecodedKey::Kind::kKey, length, *word};
      }
      return {DecodedKey::Kind::kDropped, length, 0};
    }
    // Timed out inside a sequence: what came was Alt+[ or Alt+O, then keys.
    return {DecodedKey::Kind::kKey, 2, *AltWord(second, table.erase)};
  }
  if (best > 0 && !longer_possible) return {DecodedKey::Kind::kKey, best, best_word};
  if (longer_possible && !timed_out) return {};
  if (best > 0) return {DecodedKey::Kind::kKey, best, best_word};
  // ESC and a printable byte, CR or DEL: the terminal's Alt (Meta) form,
  // never an Esc (which would leave the program) followed by the key.
  if (TakesAlt(second, table.erase)) {
    if (std::optional<std::uint16_t> word = AltWord(second, table.erase)) return {DecodedKey::Kind::kKey, 2, *word};
    return {DecodedKey::Kind::kDropped, 2, 0};
  }
  return {DecodedKey::Kind::kKey, 1, keys::kEsc};
}

int EscDelayMs(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscDelayMs;
  long value = 0;
  for (const char* p = escdelay; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscDelayMs;
    value = value * 10 + (*p - '0');
    if (value > kMaxEscDelayMs) return kDefaultEscDelayMs;
  }
  return value < kMinEscDelayMs ? kDefaultEscDelayMs : static_cast<int>(value);
}

void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, long now_ms) {
  if (bytes.empty()) return;
  decoder.pending.append(bytes);
  decoder.pending_since_ms = now_ms;
}

std::optional<std::uint16_t> NextKey(KeyDecoder& decoder, long now_ms) {
  const bool timed_out = now_ms - decoder.pending_since_ms >= decoder.esc_delay_ms;
  while (!decoder.pending.empty()) {
    const DecodedKey key = DecodeKey(decoder.table, decoder.pending, timed_out);
    if (key.kind == DecodedKey::Kind::kNeedMore) return std::nullopt;
    decoder.pending.erase(0, key.length);
    if (key.kind == DecodedKey::Kind::kKey) return key.word;
  }
  return std::nullopt;
}

long KeyDeadline(const KeyDecoder& decoder) {
  if (decoder.pending.empty()) return -1;
  return decoder.pending_since_ms + decoder.esc_delay_ms;
}

}  // namespace dbdel
