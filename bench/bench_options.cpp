// The benchmarks' command lines; see bench_options.h.
#include "bench_options.h"

namespace dbdel::bench {

std::string ReadOptions(int argc, char** argv, const std::function<bool(const std::string&, const std::string&)>& take,
                        const std::function<void(const std::string&)>& usage) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--") {
      ++i;
      break;
    }
    // The read of argv[++i] below relies on usage not returning here.
    if (i + 1 >= argc) usage(name + " needs a value");
    const std::string value = argv[++i];
    if (!take(name, value)) usage("unknown option " + name);
  }
  // Without "--" the loop ends with i == argc, so this one test catches a missing "--", a missing
  // program and extra words after it.
  if (i != argc - 1) usage("name the program after --");
  return argv[i];
}

}  // namespace dbdel::bench
