// Temporary directories and files for tests.
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dbdel::testing {

// Moves the whole process into a fresh directory, so relative names used by a test land there. The
// current directory is process-wide, so nested instances must be destroyed in reverse order for
// each to return to the right place.
TempDir::TempDir() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "dbdel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // Errors go into a code because an exception leaving a destructor would end the process.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since the stream stays failed through the write.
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

void WriteFileText(const std::string& name, std::string_view text) {
  WriteFileBytes(name, Bytes(text.begin(), text.end()));
}

std::string ReadFileText(const std::string& name) {
  const Bytes bytes = ReadFileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

// lstat looks at the name itself, so a dangling symbolic link counts as there.
bool FileThere(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

std::optional<Bytes> BytesIfThere(const std::string& name) {
  if (!FileThere(name)) return std::nullopt;
  return ReadFileBytes(name);
}

void SetReadOnly(const std::string& name, bool read_only) {
  using std::filesystem::perms;
  std::filesystem::permissions(name, perms::owner_write,
                               read_only ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

std::uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 gives 0644.
  return st.st_mode & 07777;
}

Bytes ControlBytes(std::uint8_t foreground, std::uint8_t background, std::int16_t normal_attr, std::int16_t entry_attr,
                   std::int16_t alt_attr, std::uint8_t drive) {
  // Naming the fields keeps the three same-typed attributes from being swapped silently.
  return file_images::ControlRecord({.foreground = foreground,
                                     .background = background,
                                     .normal_attr = normal_attr,
                                     .entry_attr = entry_attr,
                                     .alt_attr = alt_attr,
                                     .drive = drive});
}

}  // namespace dbdel::testing
