// Terminal descriptions and parameterised strings from arbitrary bytes. The
// first byte chooses: even, the rest is a description file, whose every
// capability the program reads is read and whose strings are expanded; odd,
// the next eight bytes are two parameters and the rest a string to expand.
// Every read must stay inside the bytes, every string found must lie in
// them, and no expansion may pass its bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminfo.h"

namespace dbdel::terminfo {
namespace {

constexpr std::size_t kMaxExpansion = 64 * 1024;

void Check(bool ok) {
  if (!ok) std::abort();
}

int Param(const std::uint8_t* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int>(v);
}

}  // namespace
}  // namespace dbdel::terminfo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dbdel::terminfo;
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    std::optional<Description> d = Description::Parse(std::vector<std::uint8_t>(data + 1, data + size));
    if (!d) return 0;
    for (const dbdel::CapRow& row : dbdel::kCapRows) {
      d->Flag(row.cap);
      Check(d->Number(row.cap) >= -1);
      const std::optional<std::string_view> s = d->String(row.cap);
      if (!s) continue;
      Check(s->size() < size && s->find('\0') == std::string_view::npos);
      const int params[] = {static_cast<int>(s->size()), 7};
      Check(Expand(*s, params).size() <= kMaxExpansion);
    }
    return 0;
  }
  if (size < 9) return 0;
  const int params[] = {Param(data + 1), Param(data + 5)};
  const std::string cap(reinterpret_cast<const char*>(data + 9), size - 9);
  Check(Expand(cap, params).size() <= kMaxExpansion);
  return 0;
}
