// Decimal numbers and JSON objects; see json_writer.h.
#include "text/json_writer.h"

#include "text/hex_text.h"
#include "text/json_text.h"

namespace dbdel {

void AppendDecimal(std::string& out, std::int64_t value) {
  char digits[kMaxDecimalDigits + 1];
  char* at = digits;
  if (value < 0) *at++ = '-';
  // The magnitude in unsigned arithmetic, INT64_MIN's included.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const char* end = WriteDecimal(at, magnitude);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

std::string& JsonObjectWriter::Key(std::string_view key) {
  out_ += first_ ? kFirstKeyStart : kNextKeyStart;
  out_ += key;
  out_ += kKeyEnd;
  first_ = false;
  return out_;
}

void JsonObjectWriter::String(std::string_view key, std::string_view bytes) { AppendJsonString(Key(key), bytes); }

void JsonObjectWriter::Number(std::string_view key, std::uint64_t value) {
  std::string& out = Key(key);
  const std::size_t at = out.size();
  out.resize(at + kMaxDecimalDigits);
  out.resize(static_cast<std::size_t>(WriteDecimal(out.data() + at, value) - out.data()));
}

void JsonObjectWriter::Integer(std::string_view key, std::int64_t value) { AppendDecimal(Key(key), value); }

void JsonObjectWriter::Bool(std::string_view key, bool value) { Key(key) += value ? "true" : "false"; }

void JsonObjectWriter::Null(std::string_view key) { Key(key) += "null"; }

void JsonObjectWriter::Hex(std::string_view key, std::span<const std::uint8_t> bytes) {
  std::string& out = Key(key);
  out.push_back('"');
  const std::size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  WriteHex(out.data() + at, bytes.data(), bytes.size());
  out.push_back('"');
}

void JsonObjectWriter::Close() { out_ += first_ ? "{}" : "}"; }

}  // namespace dbdel
