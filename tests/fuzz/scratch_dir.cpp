// Fresh directories and whole-file access for the fuzz targets.
#include "fuzz/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_host.h"

namespace dbdel::fuzzing {
namespace {

std::filesystem::path& BasePath() {
  static std::filesystem::path base;
  return base;
}

void RemoveBaseDir() {
  std::error_code ignored;
  std::filesystem::remove_all(BasePath(), ignored);
}

// One base directory per process, under the system's temporary directory;
// it goes when the process exits.
const std::filesystem::path& BaseDir() {
  static const bool made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbdel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make the base directory");
    BasePath() = pattern;
    std::atexit(RemoveBaseDir);
    return true;
  }();
  (void)made;
  return BasePath();
}

}  // namespace

ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path();
  // Numbered, not random, names: the same inputs then take the same paths,
  // and a seeded run finds the same things each time.
  static unsigned long runs = 0;
  path_ = BaseDir() / ("run-" + std::to_string(runs++));
  std::error_code error;
  if (!std::filesystem::create_directory(path_, error)) Fail("cannot make a directory for the input");
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // The program may leave a file without its write bit; the directory's own
  // bits decide whether it can be removed, and those are ours.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write an input file");
}

std::optional<Bytes> ReadFile(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dbdel::fuzzing
