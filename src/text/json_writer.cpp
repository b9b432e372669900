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

void JsonObjectWriter::AppendUnsigned(std::string& out, std::uint64_t value) {
  const std::size_t at = out.size();
  out.resize(at + kMaxDecimalDigits);
  out.resize(static_cast<std::size_t>(WriteDecimal(out.data() + at, value) - out.data()));
}

void JsonObjectWriter::AppendHexString(std::string& out, std::span<const std::uint8_t> bytes) {
  out.push_back('"');
  const std::size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  WriteHex(out.data() + at, bytes.data(), bytes.size());
  out.push_back('"');
}

void JsonObjectWriter::Close() { out_ += first_ ? "{}" : "}"; }

}  // namespace dbdel
