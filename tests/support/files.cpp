// Temporary directories and byte-by-byte file images for tests.
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dbdel::testing {

TempDir::TempDir() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "dbdel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "could not write " << name;
}

Bytes ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "could not read " << name;
    return {};
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileThere(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

void SetReadOnly(const std::string& name, bool read_only) {
  using std::filesystem::perms;
  std::filesystem::permissions(name, perms::owner_write,
                               read_only ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

void AppendLe16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendLe32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes RecordFileImage::Build() const {
  Bytes out;
  AppendLe32(out, static_cast<std::uint32_t>(first_free));
  AppendLe32(out, static_cast<std::uint32_t>(free_count));
  AppendLe32(out, reserved);
  AppendLe16(out, record_size);
  out.resize(std::max<std::size_t>(out.size(), record_size), 0);
  for (const Bytes& record : records) {
    Bytes r = record;
    r.resize(record_size, 0);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

Bytes DbEntry(std::string_view name, std::int32_t status) {
  Bytes out;
  AppendLe32(out, static_cast<std::uint32_t>(status));
  out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 10)));
  for (std::size_t i = 0; i < 10; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  return out;
}

Bytes DbListOf(std::initializer_list<std::string_view> names) {
  RecordFileImage image;
  for (std::string_view name : names) image.records.push_back(DbEntry(name));
  return image.Build();
}

Bytes ControlBytes(std::uint8_t foreground, std::uint8_t background, std::int16_t normal_attr,
                   std::int16_t entry_attr, std::int16_t alt_attr, std::uint8_t drive) {
  Bytes out{foreground, background};
  AppendLe16(out, static_cast<std::uint16_t>(normal_attr));
  AppendLe16(out, static_cast<std::uint16_t>(entry_attr));
  AppendLe16(out, static_cast<std::uint16_t>(alt_attr));
  out.push_back(0);
  out.push_back(drive);
  return out;
}

}  // namespace dbdel::testing
