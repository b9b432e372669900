// Files for tests: a fresh temporary directory to run in, files written and
// read back, and the program's file formats (built by file_images).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file_images/file_images.h"

namespace dbdel::testing {

using file_images::Bytes;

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
// The same for a file of text (a journal, a list's bytes compared as text).
void WriteFileText(const std::string& name, std::string_view text);
std::string ReadFileText(const std::string& name);
bool FileThere(const std::string& name);
// The file's bytes, or none where there is no file: what a step must leave
// as it was, whether it was there or not.
std::optional<Bytes> BytesIfThere(const std::string& name);
// Clears or sets the owner's write bit (the DOS read-only attribute).
void SetReadOnly(const std::string& name, bool read_only);
// The permission bits of the file or directory a path names (0 when there is none).
std::uint32_t ModeOf(const std::string& path);

// The file formats, from the one writer the tools and benchmarks share.
using file_images::DbEntry;
using file_images::DbListOf;
using file_images::RecordFileImage;

// A CONTROL record.
Bytes ControlBytes(std::uint8_t foreground, std::uint8_t background, std::int16_t normal_attr, std::int16_t entry_attr,
                   std::int16_t alt_attr = 0x70, std::uint8_t drive = 'C');

}  // namespace dbdel::testing
