#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace dbdel {
namespace {

// Every key of bytes, decoded as if no more were coming.
std::vector<std::uint16_t> DecodeAll(const KeyTable& table, std::string_view bytes) {
  std::vector<std::uint16_t> keys;
  while (!bytes.empty()) {
    const DecodedKey key = DecodeKey(table, bytes, true);
    if (key.kind == DecodedKey::Kind::kNeedMore || key.length == 0) {
      ADD_FAILURE() << "stuck";
      break;
    }
    if (key.kind == DecodedKey::Kind::kKey) keys.push_back(key.word);
    bytes.remove_prefix(key.length);
  }
  return keys;
}

TEST(KeyDecoder, SequencesAndBytesToBiosWords) {
  const KeyTable table = MakeKeyTable(0x7F);
  struct Case {
    std::string_view bytes;
    std::vector<std::uint16_t> words;
  };
  const Case cases[] = {
      {"\x1b[A", {0x4800}},
      {"\x1bOA", {0x4800}},
      {"\x1b[B", {0x5000}},
      {"\x1bOB", {0x5000}},
      {"\x1b[D", {0x4B00}},
      {"\x1b[C", {0x4D00}},
      {"\x1b[H", {0x4700}},
      {"\x1bOF", {0x4F00}},
      {"\x1b[1~", {0x4700}},
      {"\x1b[4~", {0x4F00}},
      {"\x1b[5~", {0x4900}},
      {"\x1b[6~", {0x5100}},
      {"\x1b[2~", {0x5200}},
      {"\x1b[3~", {0x5300}},
      {"\x1bOP", {0x3B00}},
      {"\x1bOS", {0x3E00}},
      {"\x1b[11~", {0x3B00}},
      {"\x1b[15~", {0x3F00}},
      {"\x1b[17~", {0x4000}},
      {"\x1b[21~", {0x4400}},
      {"\x1b[[A", {0x3B00}},    // the Linux console's F1
      {"\x1b[1;5D", {0x7300}},  // Ctrl+Left
      {"\x1b[1;2A", {0x4800}},  // Shift+Up is Up
      {"\x1b[5;5~", {0x8400}},  // Ctrl+PgUp
      {"\r", {0x1C0D}},
      {"\t", {0x0F09}},
      {"\x1b", {0x011B}},
      {"\x7f", {0x0E08}},
      {"\x08", {0x0E7F}},  // erase is DEL: BS is Ctrl+Backspace
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {"q", {0x1071}},
      {"1", {0x0231}},
      {"!", {0x0221}},
      {"0", {0x0B30}},
      {" ", {0x3920}},
      {"/", {0x352F}},
      {"+", {0x0D2B}},
      {"Y", {0x1559}},
      {"\x01", {0x1E01}},    // Ctrl+A
      {"\xc3\xa9", {130}},   // é
      {"\xe2\x82\xac", {}},  // € is not in the code page: dropped
      {"\xc3\x87", {128}},   // Ç
      {"\xe0\x83\x87", {}},  // Ç's overlong form: dropped
      {"\xed\xa0\x80", {}},  // a surrogate: dropped
      {"\xc3"
       "a",
       {0x1E61}},         // cut short by a byte that starts anew
      {"\x1b[200~", {}},  // unknown sequence: dropped whole
      {"\x1b[A\x1b[B\r", {0x4800, 0x5000, 0x1C0D}},
      // ESC and a printable byte, CR or DEL together: an Alt key, never Esc.
      {"\x1bx", {0x2D00}},
      {"\x1bX", {0x2D00}},
      {"\x1b"
       "1",
       {0x7800}},
      {"\x1b"
       "0",
       {0x8100}},
      {"\x1b\r", {0x1C00}},
      {"\x1b\x7f", {0x0E00}},
      {"\x1b.", {0x3400}},
      {"\x1b>", {0x3400}},
      {"\x1b!", {0x7800}},
      {"\x1b-", {0x8200}},
      {"\x1b=", {0x8300}},
      {"\x1b ", {0x3920}},
      {"\x1b`", {0x2900}},
      {"\x1b\\", {0x2B00}},
      {"\x1b/", {0x3500}},
      {"\x1b[", {0x1A00}},
      {"\x1bO", {0x1800}},  // nothing more came: Alt+[ and Alt+O
      {"\x1b[1", {0x1A00, 0x0231}},
      // ESC before another control byte is still an Esc of its own.
      {"\x1b\x1b", {0x011B, 0x011B}},
      {"\x1b\t", {0x011B, 0x0F09}},
      {"\x1bOM", {0x1C0D}},  // keypad Enter, application mode
      // A mouse report (ESC [ M, button, column, row) is no key at all,
      // whatever its three bytes are; what follows it is.
      {"\x1b[M Y(", {}},
      {"\x1b[M\r\r\r", {}},
      {"\x1b[M Y(\r", {0x1C0D}},
      {"\x1b[M ", {}},  // cut short: dropped once the wait ends
      {"\x1b[1;5M", {}},
      {"\x1b[<0;10;5M", {}},  // other mouse forms, never Enter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(table, c.bytes), c.words) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, EraseKeyIsBackspaceWhicheverByteItIs) {
  const KeyTable bs = MakeKeyTable(0x08);
  EXPECT_EQ(DecodeAll(bs, "\x08"), std::vector<std::uint16_t>{0x0E08});
  EXPECT_EQ(DecodeAll(bs, "\x7f"), std::vector<std::uint16_t>{0x0E7F});
  EXPECT_EQ(DecodeAll(bs, "\x1b\x08"), std::vector<std::uint16_t>{0x0E00});  // Alt+Backspace
  EXPECT_EQ(DecodeAll(bs, "\x1b\x7f"), std::vector<std::uint16_t>{});        // no such PC key
}

TEST(KeyDecoder, DescribedStringsAreKeys) {
  const KeyTable table = MakeKeyTable(0x7F, {{"\x1b[194z", 0x3B00}, {"\x1b[M", 0x3B00}});
  EXPECT_EQ(DecodeAll(table, "\x1b[194z"), std::vector<std::uint16_t>{0x3B00});
  // A terminal whose F1 is ESC [ M sends no mouse reports in its place.
  EXPECT_EQ(DecodeAll(table, "\x1b[Mq"), (std::vector<std::uint16_t>{0x3B00, 0x1071}));
}

TEST(KeyDecoder, PartialSequencesWaitForMore) {
  const KeyTable table = MakeKeyTable(0x7F);
  for (std::string_view partial : {"\x1b", "\x1b[", "\x1bO", "\x1b[1;", "\x1b[1", "\xc3", "\x1b[M", "\x1b[M Y"}) {
    EXPECT_EQ(DecodeKey(table, partial, false).kind, DecodedKey::Kind::kNeedMore)
        << testing::PrintToString(std::string(partial));
  }
}

TEST(KeyDecoder, LoneEscCountsAfterTheDelayButSequencesStayWhole) {
  KeyDecoder decoder;
  decoder.table = MakeKeyTable(0x7F);
  FeedKeyBytes(decoder, "\x1b", 1000);
  EXPECT_EQ(NextKey(decoder, 1000 + kDefaultEscDelayMs - 1), std::nullopt);
  EXPECT_EQ(KeyDeadline(decoder), 1000 + kDefaultEscDelayMs);
  EXPECT_EQ(NextKey(decoder, 1000 + kDefaultEscDelayMs), 0x011B);
  EXPECT_EQ(KeyDeadline(decoder), -1);

  // The rest of a sequence arriving a little later still makes one key.
  FeedKeyBytes(decoder, "\x1b", 2000);
  EXPECT_EQ(NextKey(decoder, 2010), std::nullopt);
  FeedKeyBytes(decoder, "[B", 2010);
  EXPECT_EQ(NextKey(decoder, 2010), 0x5000);
  EXPECT_EQ(NextKey(decoder, 3000), std::nullopt);
}

// The delay is the decoder's: with 200 ms the tail of an arrow key split 60 ms
// from its Esc still makes Down, where the default takes Esc and then "[B".
TEST(KeyDecoder, TheEscDelayIsTheDecodersOwn) {
  for (const auto& [delay, words] :
       {std::pair{200, std::vector<std::uint16_t>{0x5000}},
        std::pair{kDefaultEscDelayMs, std::vector<std::uint16_t>{0x011B, 0x1A5B, 0x3042}}}) {
    KeyDecoder decoder;
    decoder.table = MakeKeyTable(0x7F);
    decoder.esc_delay_ms = delay;
    std::vector<std::uint16_t> keys;
    FeedKeyBytes(decoder, "\x1b", 1000);
    while (std::optional<std::uint16_t> key = NextKey(decoder, 1060)) keys.push_back(*key);
    FeedKeyBytes(decoder, "[B", 1060);
    while (std::optional<std::uint16_t> key = NextKey(decoder, 1060)) keys.push_back(*key);
    EXPECT_EQ(keys, words) << delay;
    EXPECT_EQ(KeyDeadline(decoder), -1) << delay;
  }
}

// ESCDELAY: whole milliseconds from 1 to 10000, in digits alone; anything
// else is the default 25.
TEST(KeyDecoder, EscDelayFromItsVariable) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 25}, {"", 25},      {"1", 1},     {"200", 200}, {"10000", 10000}, {"0100", 100},
      {"0", 25},     {"10001", 25}, {"-5", 25},   {"+5", 25},   {" 5", 25},       {"5 ", 25},
      {"5ms", 25},   {"2.5", 25},   {"0x10", 25}, {"1e3", 25},  {"abc", 25},      {"99999999999999999999999", 25},
  };
  for (const auto& [value, delay] : cases) EXPECT_EQ(EscDelayMs(value), delay) << (value ? value : "(unset)");
}

}  // namespace
}  // namespace dbdel
