// A fresh folder for a benchmark's files, under the system's temporary
// directory.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dbdel::bench {

// Makes TMPDIR/PREFIX-XXXXXX and returns its path; says why and ends the
// benchmark (status 1) when it cannot.
inline std::string MakeScratchDir(const std::string& prefix = "dbdel-bench") {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

}  // namespace dbdel::bench
