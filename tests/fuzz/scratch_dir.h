// A fresh directory for each fuzz input, made the current one while the
// input runs, and plain whole-file reads and writes in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dbdel::fuzzing {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
 public:
  // A new directory under the process's base directory, made current.
  ScratchDir();
  // Goes back to the directory it came from and removes the new one.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void WriteFile(const std::string& name, const Bytes& bytes);
// The file's bytes; none when it is missing or is not a regular file.
std::optional<Bytes> ReadFile(const std::string& name);
// The names in the current directory, sorted.
std::vector<std::string> FilesHere();

}  // namespace dbdel::fuzzing
