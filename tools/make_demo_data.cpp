// make_demo_data DIR: writes a sample CONTROL and a DBList of six databases
// into DIR (made if missing), for trying the program out. The program itself
// only reads CONTROL and never creates DBList.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "file_images/file_images.h"

namespace {

using dbdel::file_images::Bytes;

Bytes DemoControl() {
  return dbdel::file_images::ControlRecord({.foreground = 15,     // white
                                            .background = 1,      // blue
                                            .normal_attr = 0x1F,  // white on blue
                                            .entry_attr = 0x70,   // black on light grey
                                            .alt_attr = 0x1E});   // yellow on blue
}

Bytes DemoList() {
  return dbdel::file_images::DbListOf({"CUSTOMERS", "INVOICES", "STOCK", "SUPPLIERS", "PAYROLL", "LEDGER"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_data DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_demo_data: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  for (const auto& [name, bytes] : {std::pair{"CONTROL", DemoControl()}, std::pair{"DBList", DemoList()}}) {
    if (!dbdel::file_images::WriteBytes((dir / name).string(), bytes)) {
      std::fprintf(stderr, "make_demo_data: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  return 0;
}
