// Reading compiled terminal descriptions and expanding their parameterised
// strings; see terminfo.h.
#include "hosts/terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/little_endian.h"
#include "text/hex_text.h"

#ifndef DBDEL_TERMINFO_DIRS
#define DBDEL_TERMINFO_DIRS "/etc/terminfo:/lib/terminfo:/usr/share/terminfo:/usr/lib/terminfo"
#endif

namespace dbdel::terminfo {

namespace {

// Descriptions are at most 32 KiB; a file is read up to this, the rest ignored.
constexpr std::size_t kMaxFileSize = 32768 + 4096;
// What an empty entry of TERMINFO_DIRS stands for.
constexpr std::string_view kDefaultFolder = "/usr/share/terminfo";

int Signed16(std::span<const std::uint8_t> bytes, std::size_t at) { return static_cast<std::int16_t>(Le16(bytes, at)); }

}  // namespace

std::optional<Description> Description::Parse(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  Description d;
  const std::uint16_t magic = Le16(bytes, 0);
  if (magic == kLegacyMagic) {
    d.number_size_ = 2;
  } else if (magic == kWideMagic) {
    d.number_size_ = 4;
  } else {
    return std::nullopt;
  }
  const int names = Signed16(bytes, 2);
  const int flags = Signed16(bytes, 4);
  const int numbers = Signed16(bytes, 6);
  const int strings = Signed16(bytes, 8);
  const int table = Signed16(bytes, 10);
  if (names < 0 || flags < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
  // At most 5 x 32767 x 4 bytes: no overflow.
  std::size_t at = kHeaderSize + static_cast<std::size_t>(names);
  d.flags_at_ = at;
  d.flag_count_ = static_cast<std::size_t>(flags);
  at += d.flag_count_;
  at += at % 2;
  d.numbers_at_ = at;
  d.number_count_ = static_cast<std::size_t>(numbers);
  at += d.number_count_ * d.number_size_;
  d.strings_at_ = at;
  d.string_count_ = static_cast<std::size_t>(strings);
  at += d.string_count_ * 2;
  d.table_at_ = at;
  d.table_size_ = static_cast<std::size_t>(table);
  at += d.table_size_;
  if (at > bytes.size()) return std::nullopt;
  d.bytes_ = std::move(bytes);
  return d;
}

bool Description::Flag(Cap cap) const {
  if (cap.kind != Kind::kFlag || cap.index >= flag_count_) return false;
  return static_cast<std::int8_t>(bytes_[flags_at_ + cap.index]) > 0;
}

int Description::Number(Cap cap) const {
  if (cap.kind != Kind::kNumber || cap.index >= number_count_) return -1;
  const std::size_t at = numbers_at_ + cap.index * number_size_;
  const int value = number_size_ == 2 ? Signed16(bytes_, at) : static_cast<std::int32_t>(Le32(bytes_, at));
  // -1 absent, -2 cancelled; no other negative is meant.
  return value < 0 ? -1 : value;
}

std::optional<std::string_view> Description::String(Cap cap) const {
  if (cap.kind != Kind::kString || cap.index >= string_count_) return std::nullopt;
  const int offset = Signed16(bytes_, strings_at_ + std::size_t{cap.index} * 2);
  if (offset < 0 || static_cast<std::size_t>(offset) >= table_size_) return std::nullopt;
  const char* start = reinterpret_cast<const char*>(bytes_.data() + table_at_ + offset);
  const std::size_t room = table_size_ - static_cast<std::size_t>(offset);
  const void* end = std::memchr(start, '\0', room);
  if (end == nullptr) return std::nullopt;
  return std::string_view(start, static_cast<const char*>(end) - start);
}

std::string_view BuiltInFolders() { return DBDEL_TERMINFO_DIRS; }

namespace {

// The file's bytes, up to kMaxFileSize; nullopt when it cannot be read or
// is not a regular file. The open does not wait (a FIFO would wait for a
// writer) and never takes a terminal as the controlling one; a FIFO, a
// directory or a device is then left unread, so the search goes on.
std::optional<std::vector<std::uint8_t>> ReadFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // Room for the file as it stands (a description is a few KiB), so that
  // no more memory is made than it needs.
  const std::size_t room = st.st_size > 0 ? std::min(static_cast<std::size_t>(st.st_size), kMaxFileSize) : 0;
  std::vector<std::uint8_t> bytes(room);
  const ssize_t got = room == 0 ? 0 : read(fd, bytes.data(), bytes.size());
  close(fd);
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// The description of name in folder: FOLDER/C/NAME, then FOLDER/XX/NAME with
// XX the first character in hexadecimal (the form of file systems that do not
// tell case).
std::optional<Description> FromFolder(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::nullopt;
  const std::string sub[] = {std::string(1, name[0]), HexBytes(name.substr(0, 1))};
  for (const std::string& letter : sub) {
    std::string path;
    path.reserve(folder.size() + letter.size() + name.size() + 2);
    path.append(folder).append("/").append(letter).append("/").append(name);
    if (path.size() >= PATH_MAX) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = ReadFile(path.c_str());
    if (!bytes) continue;
    std::optional<Description> description = Description::Parse(std::move(*bytes));
    if (description) return description;
  }
  return std::nullopt;
}

// The description from the first folder of a colon-separated list that holds
// one; an empty entry stands for the default folder.
std::optional<Description> FromFolders(std::string_view folders, std::string_view name) {
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::optional<Description> description = FromFolder(folder.empty() ? kDefaultFolder : folder, name);
    if (description) return description;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

const char* NonEmptyEnv(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::optional<Description> FindDescription(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
  // A process with another user's or group's rights does not let its caller
  // choose the files it reads.
  if (getuid() == geteuid() && getgid() == getegid()) {
    if (const char* terminfo = NonEmptyEnv("TERMINFO")) {
      if (std::optional<Description> d = FromFolder(terminfo, name)) return d;
    }
    if (const char* home = NonEmptyEnv("HOME")) {
      if (std::optional<Description> d = FromFolder(std::string(home) + "/.terminfo", name)) return d;
    }
    if (const char* dirs = NonEmptyEnv("TERMINFO_DIRS")) {
      if (std::optional<Description> d = FromFolders(dirs, name)) return d;
    }
  }
  return FromFolders(BuiltInFolders(), name);
}

// The expander. A string is read once from left to right; %? ... %; are
// followed by skipping forward to the matching %e or %; at the same depth.

namespace {

constexpr std::size_t kStackDepth = 20;
constexpr int kMaxParams = 9;
constexpr int kMaxWidth = 10000;                            // a wider field drops the format's flags
constexpr std::size_t kMaxOutput = std::size_t{64} * 1024;  // the expansion is cut here

// %PA..%PZ: kept for the process.
std::array<int, 26> static_variables{};

// Integer arithmetic that wraps instead of overflowing.
int Wrap(long long value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

class Expansion {
 public:
  // The string ends at a NUL, as a C string would.
  Expansion(std::string_view cap, std::span<const int> params) : cap_(cap.substr(0, cap.find('\0'))) {
    for (std::size_t i = 0; i < params.size() && i < kMaxParams; ++i) params_[i] = params[i];
  }

  std::string Run();

 private:
  char At(std::size_t i) const { return i < cap_.size() ? cap_[i] : '\0'; }
  void Push(int value) {
    if (depth_ < kStackDepth) stack_[depth_++] = value;
  }
  int Pop() { return depth_ > 0 ? stack_[--depth_] : 0; }
  void Put(char c) {
    if (out_.size() < kMaxOutput) out_ += c;
  }
  void Put(const char* text, std::size_t length) {
    out_.append(text, std::min(length, kMaxOutput - std::min(kMaxOutput, out_.size())));
  }
  // The printf format at cap_[i] after the '%', into format_; returns the
  // place of the letter that ends it.
  std::size_t ReadFormat(std::size_t i);
  // The place of the %e or %; that ends the part started before i, at the
  // same depth; with else_too false only a %; ends it.
  std::size_t SkipPart(std::size_t i, bool else_too) const;
  // For a string that names no parameter (%p1 to %p9): the parameters its
  // pops expect, pushed last first so that they pop in order. False, and
  // nothing pushed, for a string that names one.
  bool PushForPops();

  std::string_view cap_;
  std::array<int, kMaxParams> params_{};
  std::array<int, kStackDepth> stack_{};
  std::size_t depth_ = 0;
  int pushed_ = 0;  // parameters pushed for a string that names none
  std::array<int, 26> dynamic_{};
  std::string out_;
  char format_[32] = {};
};

std::size_t Expansion::ReadFormat(std::size_t i) {
  bool minus_allowed = false;
  bool flag[4] = {};  // '-', '#', ' ', '0'
  bool dot = false;
  bool bad = false;
  int width = 0;
  int precision = 0;
  bool width_digits = false;
  for (;; ++i) {
    const char c = At(i);
    if (c == ':') {
      minus_allowed = true;
    } else if (c == '-' && minus_allowed) {
      flag[0] = true;
    } else if (c == '#') {
      flag[1] = true;
    } else if (c == ' ') {
      flag[2] = true;
    } else if (c == '.') {
      bad = bad || dot;
      dot = true;
    } else if (c >= '0' && c <= '9') {
      int& value = dot ? precision : width;
      // A field that starts with 0 is filled with zeros.
      if (!dot && !width_digits && c == '0') flag[3] = true;
      width_digits = width_digits || !dot;
      value = value * 10 + (c - '0');
      if (value > kMaxWidth) {
        bad = true;
        value = 0;
      }
    } else {
      break;  // the letter, or what stands in its place
    }
  }
  // The format, rebuilt from what was read; a field past the cap is printed plain.
  char* out = format_;
  *out++ = '%';
  if (!bad) {
    for (int f = 0; f < 4; ++f) {
      if (flag[f]) *out++ = "-# 0"[f];
    }
    if (width > 0) out += std::snprintf(out, 8, "%d", width);
    if (dot) out += std::snprintf(out, 9, ".%d", precision);
  }
  *out++ = At(i);
  *out = '\0';
  return i;
}

std::size_t Expansion::SkipPart(std::size_t i, bool else_too) const {
  int depth = 0;
  while (At(i) != '\0') {
    if (At(i) == '%') {
      ++i;
      if (At(i) == '?') {
        ++depth;
      } else if (At(i) == ';') {
        if (depth == 0) return i;
        --depth;
      } else if (At(i) == 'e' && else_too && depth == 0) {
        return i;
      }
    }
    if (At(i) != '\0') ++i;
  }
  return i;
}

bool Expansion::PushForPops() {
  int depth = 0;   // what the string itself has pushed
  int needed = 0;  // pops with nothing of its own to pop
  const auto pop = [&depth, &needed](int count) {
    for (int k = 0; k < count; ++k) depth > 0 ? --depth : ++needed;
  };
  for (std::size_t i = 0; i < cap_.size(); ++i) {
    if (cap_[i] != '%') continue;
    i = ReadFormat(i + 1);
    switch (At(i)) {
      case 'p':
        if (At(i + 1) >= '1' && At(i + 1) <= '9') return false;
        ++depth;
        ++i;
        break;
      case 'g':
        ++depth;
        ++i;
        break;
      case '\'':
        ++depth;
        i += 2;
        break;
      case '{':
        ++depth;
        while (At(i + 1) >= '0' && At(i + 1) <= '9') ++i;
        ++i;
        break;
      case 'P': ++i; break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
      case 'c':
      case 's':
      case 'l':
      case '!':
      case '~': pop(1); break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case 'A':
      case 'O':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>': pop(2); break;
      default: break;
    }
  }
  // Such strings take at most two parameters.
  pushed_ = std::min(needed, 2);
  for (int p = pushed_ - 1; p >= 0; --p) Push(params_[p]);
  return true;
}

std::string Expansion::Run() {
  PushForPops();
  bool incremented = false;
  for (std::size_t i = 0; i < cap_.size(); ++i) {
    if (cap_[i] != '%') {
      Put(cap_[i]);
      continue;
    }
    i = ReadFormat(i + 1);
    switch (At(i)) {
      case '%': Put('%'); break;
      case 'd':
      case 'o':
      case 'x':
      case 'X': {
        char text[2 * kMaxWidth + 64];
        const int length = std::snprintf(text, sizeof(text), format_, Pop());
        if (length > 0) Put(text, std::min(static_cast<std::size_t>(length), sizeof(text) - 1));
        break;
      }
      case 'c': {
        // A NUL never reaches the terminal.
        const char c = static_cast<char>(Pop());
        Put(c == '\0' ? '\x80' : c);
        break;
      }
      case 's': {
        // Only numbers are on the stack: the string is empty, in its field.
        Pop();
        char text[2 * kMaxWidth + 64];
        const int length = std::snprintf(text, sizeof(text), format_, "");
        if (length > 0) Put(text, std::min(static_cast<std::size_t>(length), sizeof(text) - 1));
        break;
      }
      case 'l':
        Pop();
        Push(0);
        break;
      case 'p': {
        const char digit = At(++i);
        if (digit >= '1' && digit <= '9') Push(params_[digit - '1']);
        break;
      }
      case 'P': {
        const char name = At(++i);
        if (name >= 'A' && name <= 'Z') static_variables[name - 'A'] = Pop();
        if (name >= 'a' && name <= 'z') dynamic_[name - 'a'] = Pop();
        break;
      }
      case 'g': {
        const char name = At(++i);
        if (name >= 'A' && name <= 'Z') Push(static_variables[name - 'A']);
        if (name >= 'a' && name <= 'z') Push(dynamic_[name - 'a']);
        break;
      }
      case '\'':
        Push(static_cast<unsigned char>(At(++i)));
        ++i;
        break;
      case '{': {
        int number = 0;
        while (At(i + 1) >= '0' && At(i + 1) <= '9') number = Wrap(number * 10LL + (At(++i) - '0'));
        ++i;
        Push(number);
        break;
      }
      case '+': Push(Wrap(static_cast<long long>(Pop()) + Pop())); break;
      case '*': Push(Wrap(static_cast<long long>(Pop()) * Pop())); break;
      case '&': Push(Pop() & Pop()); break;
      case '|': Push(Pop() | Pop()); break;
      case '^': Push(Pop() ^ Pop()); break;
      case '!': Push(Pop() == 0 ? 1 : 0); break;
      case '~': Push(~Pop()); break;
      case '-':
      case '/':
      case 'm':
      case 'A':
      case 'O':
      case '=':
      case '<':
      case '>': {
        const long long y = Pop();
        const long long x = Pop();
        switch (At(i)) {
          case '-': Push(Wrap(x - y)); break;
          case '/': Push(y == 0 ? 0 : Wrap(x / y)); break;
          case 'm': Push(y == 0 ? 0 : Wrap(x % y)); break;
          case 'A': Push(x != 0 && y != 0 ? 1 : 0); break;
          case 'O': Push(x != 0 || y != 0 ? 1 : 0); break;
          case '=': Push(x == y ? 1 : 0); break;
          case '<': Push(x < y ? 1 : 0); break;
          default: Push(x > y ? 1 : 0); break;
        }
        break;
      }
      case 'i':
        if (!incremented) {
          incremented = true;
          params_[0] = Wrap(params_[0] + 1LL);
          params_[1] = Wrap(params_[1] + 1LL);
          // Parameters already on the stack are counted from its bottom.
          for (int p = 0; p < pushed_; ++p) stack_[p] = params_[p];
        }
        break;
      case 't':
        if (Pop() == 0) i = SkipPart(i + 1, true);
        break;
      case 'e': i = SkipPart(i + 1, false); break;
      default: break;  // %? and %; mark places; an unknown letter does nothing
    }
    if (At(i) == '\0') break;
  }
  return std::move(out_);
}

}  // namespace

std::string Expand(std::string_view cap, std::span<const int> params) { return Expansion(cap, params).Run(); }

}  // namespace dbdel::terminfo
