// Writes DBList and CONTROL for the benchmarks into a directory:
//   bench_list_files DIR [RECORDS [--all-in-use]]
// RECORDS data records (20 by default), the last 20 in use with the menu's
// names, or with --all-in-use every one in use (bench/list_image.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "list_image.h"

int main(int argc, char** argv) {
  const bool all_in_use = argc == 4 && std::string(argv[3]) == "--all-in-use";
  if (argc < 2 || argc > 4 || (argc == 4 && !all_in_use)) {
    std::fprintf(stderr, "usage: bench_list_files DIR [RECORDS [--all-in-use]]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long records = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 20;
  if (records < 20 || records > 100'000'000) {
    std::fprintf(stderr, "bench_list_files: RECORDS must be from 20 to 100000000\n");
    return 2;
  }
  using namespace dbdel::bench;
  const auto count = static_cast<std::int32_t>(records);
  const bool written =
      all_in_use ? WriteAllInUseListFile(dir + "/DBList", count) : WriteListFile(dir + "/DBList", count);
  if (!written || !WriteControlFile(dir + "/CONTROL")) {
    std::fprintf(stderr, "bench_list_files: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
