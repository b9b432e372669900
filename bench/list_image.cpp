// Byte-by-byte images of DBList and CONTROL for the benchmarks.
#include "list_image.h"

#include <cstdio>

namespace dbdel::bench {
namespace {

void Le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Entry(std::vector<std::uint8_t>& out, std::int32_t status, std::string_view name) {
  Le32(out, static_cast<std::uint32_t>(status));
  out.push_back(static_cast<std::uint8_t>(name.size()));
  for (std::size_t i = 0; i < 10; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

}  // namespace

std::vector<std::uint8_t> ListImage(std::int32_t records) {
  const std::int32_t deleted = records > 20 ? records - 20 : 0;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(records + 1) * kListRecordSize);
  Le32(out, 0xFFFFFFFFu);  // FirstFree: none
  Le32(out, 0);            // FreeCount
  Le32(out, 0);            // Reserved
  Le16(out, kListRecordSize);
  out.resize(kListRecordSize, 0);
  for (std::int32_t r = 1; r <= deleted; ++r) Entry(out, r == 1 ? -1 : r - 1, "");
  for (std::string_view name : kMenuNames) Entry(out, 0, name);
  return out;
}

std::vector<std::uint8_t> ControlImage() {
  std::vector<std::uint8_t> out;
  out.push_back(kForeground);
  out.push_back(kBackground);
  Le16(out, static_cast<std::uint16_t>(kNormalAttr));
  Le16(out, static_cast<std::uint16_t>(kEntryAttr));
  Le16(out, 0x70);  // AltAttr, not used
  out.push_back(0);
  out.push_back('C');
  return out;
}

bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace dbdel::bench
