// Writes DBList and CONTROL for the benchmarks into a directory:
//   bench_list_files DIR [RECORDS]   (RECORDS data records, 20 by default)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "list_image.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bench_list_files DIR [RECORDS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long records = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 20;
  if (records < 20 || records > 100'000'000) {
    std::fprintf(stderr, "bench_list_files: RECORDS must be from 20 to 100000000\n");
    return 2;
  }
  using namespace dbdel::bench;
  if (!WriteListFile(dir + "/DBList", static_cast<std::int32_t>(records)) || !WriteControlFile(dir + "/CONTROL")) {
    std::fprintf(stderr, "bench_list_files: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
