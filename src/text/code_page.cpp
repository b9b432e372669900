// The code pages and their tables from iconv; see code_page.h.
#include "text/code_page.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace dbdel {
namespace {

const auto kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's own value

// An iconv converter, closed when it goes.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != kNoConverter; }
  // Converts in whole into out; the bytes written, or nothing when iconv refuses.
  std::optional<std::size_t> Convert(const char* in, std::size_t in_size, char* out, std::size_t out_size) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // from the initial state
    char* in_at = const_cast<char*>(in);             // iconv's signature; it does not write the input
    std::size_t in_left = in_size;
    char* out_at = out;
    std::size_t out_left = out_size;
    if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
      return std::nullopt;
    }
    return out_size - out_left;
  }

 private:
  iconv_t cd_;
};

void PutUtf32(char32_t ch, char* out) {
  const auto u = static_cast<std::uint32_t>(ch);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

char32_t GetUtf32(const char* in) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(in[i]);
  return static_cast<char32_t>(u);
}

// The one printable ASCII character `ascii` (iconv's transliteration)
// turns ch into, or 0.
char NearestAscii(Converter& ascii, char32_t ch) {
  if (ch == kUndefinedGlyph) return 0;
  char in[4];
  PutUtf32(ch, in);
  char out[8];
  const std::optional<std::size_t> n = ascii.Convert(in, sizeof in, out, sizeof out);
  if (!n || *n != 1 || out[0] == '?') return 0;
  return out[0];
}

// The nearest ASCII of each glyph of 80h-FFh, by iconv's transliteration,
// which follows the thread's locale. Fixed locales, so that the table does
// not change with the user's: C.UTF-8's takes a letter with a mark to its
// base letter, then the C locale's own takes Greek and Cyrillic letters to
// Latin ones. A system without C.UTF-8 has only the second.
std::array<char, 256> NearestAsciiColumn(const GlyphTable& table) {
  std::array<char, 256> nearest{};
  for (const char* name : {"C.UTF-8", "C"}) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr);
    if (locale == nullptr) continue;
    const locale_t before = uselocale(locale);
    {
      Converter ascii("ASCII//TRANSLIT", "UTF-32LE");
      for (std::size_t code = 0x80; code < 0x100 && ascii.ok(); ++code) {
        if (nearest[code] == 0) nearest[code] = NearestAscii(ascii, table.unicode[code]);
      }
    }
    uselocale(before);
    freelocale(locale);
  }
  return nearest;
}

}  // namespace

std::string AcceptedCodePages() {
  std::string out;
  for (const int page : kCodePages) {
    if (!out.empty()) out += ", ";
    out += std::to_string(page);
  }
  return out;
}

std::optional<int> CodePageNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (std::find(kCodePages.begin(), kCodePages.end(), n) == kCodePages.end()) return std::nullopt;
  return n;
}

std::optional<GlyphTable> IconvGlyphTable(int code_page, std::string& error) {
  // glibc knows some pages by one name only (CP737), most by both.
  const std::string number = std::to_string(code_page);
  Converter by_ibm("UTF-32LE", ("IBM" + number).c_str());
  Converter by_cp("UTF-32LE", ("CP" + number).c_str());
  Converter& from_page = by_ibm.ok() ? by_ibm : by_cp;
  if (!from_page.ok()) {
    error = "code page " + number + " cannot be converted here: " + std::strerror(errno);
    return std::nullopt;
  }
  GlyphTable table;
  table.code_page = code_page;
  for (std::size_t code = 0x80; code < 0x100; ++code) {
    const char in = static_cast<char>(code);
    char out[8];
    const std::optional<std::size_t> n = from_page.Convert(&in, 1, out, sizeof out);
    table.unicode[code] = n && *n == 4 ? GetUtf32(out) : kUndefinedGlyph;
  }
  FillDerivedColumns(table, NearestAsciiColumn(table));
  return table;
}

}  // namespace dbdel
