// dbdel-files: writes DBList and CONTROL images for the tests' shell and
// Python scripts, through the same writer as the C++ tests, so that no
// script packs the formats' bytes itself.
//
//   dbdel-files dblist OUT [HEADER OPTION | ENTRY]...
//     --first-free N   the header's FirstFree (-1, the end of the chain)
//     --free-count N   its FreeCount (0)
//     --reserved N     its Reserved (0)
//     --record-size N  the record size it states (15); the records stay
//                      15 bytes long, so another size makes a damaged header
//     NAME             an entry in use; its bytes as given, the first 10 kept
//     --status N NAME  an entry of that status
//     --hex HEX        a record byte by byte in hexadecimal (blanks between
//                      the bytes allowed), padded with zeros or cut to 15
//   dbdel-files control OUT FOREGROUND BACKGROUND NORMAL ENTRY [ALT [DRIVE]]
//                      ALT 0x70 and DRIVE C when left out
//
// OUT "-" is standard output. Numbers are decimal, or hexadecimal after 0x,
// and may be negative. Exit status: 0 written, 1 not written, 2 a wrong
// command line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_images/file_images.h"

namespace {

using dbdel::file_images::Bytes;

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr,
               "dbdel-files: %s\n"
               "usage: dbdel-files dblist OUT [--first-free N] [--free-count N] [--reserved N]\n"
               "                   [--record-size N] [NAME | --status N NAME | --hex HEX]...\n"
               "       dbdel-files control OUT FOREGROUND BACKGROUND NORMAL ENTRY [ALT [DRIVE]]\n",
               why.c_str());
  std::exit(2);
}

// The number in text, which must lie from low to high.
long long Number(std::string_view what, const char* text, long long low, long long high) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
    Usage(std::string(what) + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
          text);
  }
  return value;
}

std::int32_t Signed32(std::string_view what, const char* text) {
  return static_cast<std::int32_t>(Number(what, text, INT32_MIN, INT32_MAX));
}

// An attribute: signed 16-bit, or its bit pattern written from 0 to FFFFh.
std::int16_t Attribute(std::string_view what, const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(Number(what, text, INT16_MIN, UINT16_MAX)));
}

Bytes Hex(std::string_view text) {
  Bytes out;
  std::optional<int> high;
  for (char c : text) {
    if (c == ' ') continue;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) Usage("--hex: not a hexadecimal digit: " + std::string(1, c));
    if (high) {
      out.push_back(static_cast<std::uint8_t>(*high * 16 + digit));
      high.reset();
    } else {
      high = digit;
    }
  }
  if (high) Usage("--hex: an odd number of digits: " + std::string(text));
  return out;
}

bool Write(const std::string& out, const Bytes& bytes) {
  if (out != "-") return dbdel::file_images::WriteBytes(out, bytes);
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

Bytes ListImage(const std::vector<const char*>& args) {
  using namespace dbdel::file_images;
  RecordFileHeader header;
  std::vector<Bytes> records;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--first-free" || arg == "--free-count" || arg == "--reserved" || arg == "--record-size" ||
        arg == "--status" || arg == "--hex") {
      if (!has_value) Usage(std::string(arg) + " needs a value");
      const char* value = args[++i];
      if (arg == "--first-free") {
        header.first_free = Signed32(arg, value);
      } else if (arg == "--free-count") {
        header.free_count = Signed32(arg, value);
      } else if (arg == "--reserved") {
        header.reserved = static_cast<std::uint32_t>(Number(arg, value, 0, UINT32_MAX));
      } else if (arg == "--record-size") {
        header.record_size = static_cast<std::uint16_t>(Number(arg, value, 0, UINT16_MAX));
      } else if (arg == "--hex") {
        records.push_back(Hex(value));
      } else {
        if (i + 1 >= args.size()) Usage("--status needs a name after its value");
        records.push_back(DbEntry(args[++i], Signed32(arg, value)));
      }
    } else if (arg.starts_with("--")) {
      Usage("unknown option " + std::string(arg));
    } else {
      records.push_back(DbEntry(arg));
    }
  }
  // Laid out in DBList's record size whatever the header states.
  Bytes out = HeaderRecord(header, kEntrySize);
  for (Bytes& record : records) {
    record.resize(kEntrySize, 0);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

Bytes ControlImage(const std::vector<const char*>& args) {
  if (args.size() < 4 || args.size() > 6) Usage("control takes 4 to 6 values");
  dbdel::file_images::ControlFields fields;
  fields.foreground = static_cast<std::uint8_t>(Number("FOREGROUND", args[0], 0, 255));
  fields.background = static_cast<std::uint8_t>(Number("BACKGROUND", args[1], 0, 255));
  fields.normal_attr = Attribute("NORMAL", args[2]);
  fields.entry_attr = Attribute("ENTRY", args[3]);
  if (args.size() > 4) fields.alt_attr = Attribute("ALT", args[4]);
  if (args.size() > 5) {
    if (std::string_view(args[5]).size() != 1) Usage("DRIVE is one character");
    fields.drive = static_cast<std::uint8_t>(args[5][0]);
  }
  return dbdel::file_images::ControlRecord(fields);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Usage("a kind of file and OUT are needed");
  const std::string_view kind = argv[1];
  const std::string out = argv[2];
  const std::vector<const char*> args(argv + 3, argv + argc);
  Bytes bytes;
  if (kind == "dblist") {
    bytes = ListImage(args);
  } else if (kind == "control") {
    bytes = ControlImage(args);
  } else {
    Usage("unknown kind of file " + std::string(kind));
  }
  if (!Write(out, bytes)) {
    std::fprintf(stderr, "dbdel-files: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
