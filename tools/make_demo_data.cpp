// make_demo_data DIR: writes a sample CONTROL and a DBList of six databases
// into DIR (made if missing), for trying the program out. The program itself
// only reads CONTROL and never creates DBList; this tool writes both formats
// byte by byte, little-endian.
//
// CONTROL: one 10-byte record: foreground colour, background colour,
// NormalAttr, EntryAttr and AltAttr (signed 16-bit each), an unused byte and
// a drive letter.
// DBList: 15-byte records. Record 0 is the header: FirstFree (signed 32-bit;
// -1, the end of the free chain, since no record is free), FreeCount (0),
// Reserved (0), RecordSize (unsigned 16-bit, 15), zeros to 15 bytes. Each
// further record is one database: EntryStatus (signed 32-bit, 0 = in use),
// the name's length (0-10) and 10 name bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRecordSize = 15;
constexpr std::size_t kNameSize = 10;
constexpr std::int32_t kEndOfChain = -1;

constexpr std::string_view kDatabases[] = {"CUSTOMERS", "INVOICES", "STOCK", "SUPPLIERS", "PAYROLL", "LEDGER"};

void PutLe16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

Bytes ControlRecord() {
  Bytes out;
  out.push_back(15);    // Foreground: white
  out.push_back(1);     // Background: blue
  PutLe16(out, 0x1F);   // NormalAttr: white on blue
  PutLe16(out, 0x70);   // EntryAttr: black on light grey
  PutLe16(out, 0x1E);   // AltAttr: yellow on blue
  out.push_back(0);     // unused
  out.push_back('C');   // drive letter
  return out;
}

Bytes DatabaseList() {
  Bytes out;
  PutLe32(out, static_cast<std::uint32_t>(kEndOfChain));  // FirstFree
  PutLe32(out, 0);                                        // FreeCount
  PutLe32(out, 0);                                        // Reserved
  PutLe16(out, kRecordSize);                              // RecordSize
  out.resize(kRecordSize, 0);
  for (std::string_view name : kDatabases) {
    PutLe32(out, 0);  // EntryStatus: in use
    out.push_back(static_cast<std::uint8_t>(name.size()));
    for (std::size_t i = 0; i < kNameSize; ++i) {
      out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
  }
  return out;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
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
  for (const auto& [name, bytes] : {std::pair{"CONTROL", ControlRecord()}, std::pair{"DBList", DatabaseList()}}) {
    if (!WriteFile(dir / name, bytes)) {
      std::fprintf(stderr, "make_demo_data: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  return 0;
}
