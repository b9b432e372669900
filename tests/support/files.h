// Files for tests: a fresh temporary directory to run in, and the program's
// file formats built byte by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::testing {

using Bytes = std::vector<std::uint8_t>;

// Makes a fresh directory and makes it the current one; restores the old
// current directory and removes the new one on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void WriteFileBytes(const std::string& name, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& name);
bool FileThere(const std::string& name);
// Clears or sets the owner's write bit (the DOS read-only attribute).
void SetReadOnly(const std::string& name, bool read_only);

void AppendLe16(Bytes& out, std::uint16_t value);
void AppendLe32(Bytes& out, std::uint32_t value);

// A record data file: header (first free, free count, reserved, record size)
// padded with zeros to record_size, then records.
struct RecordFileImage {
  std::int32_t first_free = -1;
  std::int32_t free_count = 0;
  std::uint32_t reserved = 0;
  std::uint16_t record_size = 15;
  std::vector<Bytes> records;  // each padded or cut to record_size
  Bytes Build() const;
};

// One DBList entry: status (0 in use), then the name as a length byte and 10 bytes.
Bytes DbEntry(std::string_view name, std::int32_t status = 0);
// A DBList whose entries are the given names, all in use.
Bytes DbListOf(std::initializer_list<std::string_view> names);

// A CONTROL record.
Bytes ControlBytes(std::uint8_t foreground, std::uint8_t background, std::int16_t normal_attr,
                   std::int16_t entry_attr, std::int16_t alt_attr = 0x70, std::uint8_t drive = 'C');

}  // namespace dbdel::testing
