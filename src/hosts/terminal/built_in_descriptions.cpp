// The built-in descriptions; see built_in_descriptions.h.
#include "hosts/terminal/built_in_descriptions.h"

#include <algorithm>
#include <iterator>

#include "pc/little_endian.h"

namespace dbdel {

namespace {

using cap_settings::Has;
using cap_settings::Number;
using cap_settings::Text;

// The values of the installed descriptions of these names, capability for
// capability; a test holds them to those descriptions wherever they exist.
constexpr CapSetting kXterm[] = {
    Has("am"),
    Has("xenl"),
    Has("bce"),
    Number("cols", 80),
    Number("lines", 24),
    Number("colors", 256),
    Text("bel", "\a"),
    Text("cr", "\r"),
    Text("clear", "\x1b[H\x1b[2J"),
    Text("el", "\x1b[K"),
    Text("hpa", "\x1b[%i%p1%dG"),
    Text("cup", "\x1b[%i%p1%d;%p2%dH"),
    Text("cud1", "\n"),
    Text("home", "\x1b[H"),
    Text("civis", "\x1b[?25l"),
    Text("cub1", "\b"),
    Text("cnorm", "\x1b[?12l\x1b[?25h"),
    Text("cuf1", "\x1b[C"),
    Text("cuu1", "\x1b[A"),
    Text("smacs", "\x1b(0"),
    Text("blink", "\x1b[5m"),
    Text("bold", "\x1b[1m"),
    Text("smcup", "\x1b[?1049h\x1b[22;0;0t"),
    Text("rev", "\x1b[7m"),
    Text("ech", "\x1b[%p1%dX"),
    Text("rmacs", "\x1b(B"),
    Text("sgr0", "\x1b(B\x1b[m"),
    Text("rmcup", "\x1b[?1049l\x1b[23;0;0t"),
    Text("kdch1", "\x1b[3~"),
    Text("kcud1", "\x1bOB"),
    Text("kf1", "\x1bOP"),
    Text("kf10", "\x1b[21~"),
    Text("kf2", "\x1bOQ"),
    Text("kf3", "\x1bOR"),
    Text("kf4", "\x1bOS"),
    Text("kf5", "\x1b[15~"),
    Text("kf6", "\x1b[17~"),
    Text("kf7", "\x1b[18~"),
    Text("kf8", "\x1b[19~"),
    Text("kf9", "\x1b[20~"),
    Text("khome", "\x1bOH"),
    Text("kich1", "\x1b[2~"),
    Text("kcub1", "\x1bOD"),
    Text("knp", "\x1b[6~"),
    Text("kpp", "\x1b[5~"),
    Text("kcuf1", "\x1bOC"),
    Text("kcuu1", "\x1bOA"),
    Text("cud", "\x1b[%p1%dB"),
    Text("cub", "\x1b[%p1%dD"),
    Text("cuf", "\x1b[%p1%dC"),
    Text("cuu", "\x1b[%p1%dA"),
    Text("vpa", "\x1b[%i%p1%dd"),
    Text("acsc", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"),
    Text("kcbt", "\x1b[Z"),
    Text("smam", "\x1b[?7h"),
    Text("rmam", "\x1b[?7l"),
    Text("kend", "\x1bOF"),
    Text("setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"),
    Text("setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"),
};

constexpr CapSetting kScreen[] = {
    Has("am"),
    Has("xenl"),
    Number("cols", 80),
    Number("lines", 24),
    Number("colors", 256),
    Text("bel", "\a"),
    Text("cr", "\r"),
    Text("clear", "\x1b[H\x1b[J"),
    Text("el", "\x1b[K"),
    Text("hpa", "\x1b[%i%p1%dG"),
    Text("cup", "\x1b[%i%p1%d;%p2%dH"),
    Text("cud1", "\n"),
    Text("home", "\x1b[H"),
    Text("civis", "\x1b[?25l"),
    Text("cub1", "\b"),
    Text("cnorm", "\x1b[34h\x1b[?25h"),
    Text("cuf1", "\x1b[C"),
    Text("cuu1", "\x1bM"),
    Text("smacs", "\x0e"),
    Text("blink", "\x1b[5m"),
    Text("bold", "\x1b[1m"),
    Text("smcup", "\x1b[?1049h"),
    Text("rev", "\x1b[7m"),
    Text("rmacs", "\x0f"),
    Text("sgr0", "\x1b[m\x0f"),
    Text("rmcup", "\x1b[?1049l"),
    Text("kdch1", "\x1b[3~"),
    Text("kcud1", "\x1bOB"),
    Text("kf1", "\x1bOP"),
    Text("kf10", "\x1b[21~"),
    Text("kf2", "\x1bOQ"),
    Text("kf3", "\x1bOR"),
    Text("kf4", "\x1bOS"),
    Text("kf5", "\x1b[15~"),
    Text("kf6", "\x1b[17~"),
    Text("kf7", "\x1b[18~"),
    Text("kf8", "\x1b[19~"),
    Text("kf9", "\x1b[20~"),
    Text("khome", "\x1b[1~"),
    Text("kich1", "\x1b[2~"),
    Text("kcub1", "\x1bOD"),
    Text("knp", "\x1b[6~"),
    Text("kpp", "\x1b[5~"),
    Text("kcuf1", "\x1bOC"),
    Text("kcuu1", "\x1bOA"),
    Text("cud", "\x1b[%p1%dB"),
    Text("cub", "\x1b[%p1%dD"),
    Text("cuf", "\x1b[%p1%dC"),
    Text("cuu", "\x1b[%p1%dA"),
    Text("vpa", "\x1b[%i%p1%dd"),
    Text("acsc", "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"),
    Text("kcbt", "\x1b[Z"),
    Text("enacs", "\x1b(B\x1b)0"),
    Text("kend", "\x1b[4~"),
    Text("setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"),
    Text("setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"),
};

constexpr CapSetting kLinux[] = {
    Has("am"),
    Has("xenl"),
    Has("bce"),
    Number("colors", 8),
    Text("bel", "\a"),
    Text("cr", "\r"),
    Text("clear", "\x1b[H\x1b[J"),
    Text("el", "\x1b[K"),
    Text("hpa", "\x1b[%i%p1%dG"),
    Text("cup", "\x1b[%i%p1%d;%p2%dH"),
    Text("cud1", "\n"),
    Text("home", "\x1b[H"),
    Text("civis", "\x1b[?25l\x1b[?1c"),
    Text("cub1", "\b"),
    Text("cnorm", "\x1b[?25h\x1b[?0c"),
    Text("cuf1", "\x1b[C"),
    Text("cuu1", "\x1b[A"),
    Text("smacs", "\x0e"),
    Text("blink", "\x1b[5m"),
    Text("bold", "\x1b[1m"),
    Text("rev", "\x1b[7m"),
    Text("ech", "\x1b[%p1%dX"),
    Text("rmacs", "\x0f"),
    Text("sgr0", "\x1b[m\x0f"),
    Text("kdch1", "\x1b[3~"),
    Text("kcud1", "\x1b[B"),
    Text("kf1", "\x1b[[A"),
    Text("kf10", "\x1b[21~"),
    Text("kf2", "\x1b[[B"),
    Text("kf3", "\x1b[[C"),
    Text("kf4", "\x1b[[D"),
    Text("kf5", "\x1b[[E"),
    Text("kf6", "\x1b[17~"),
    Text("kf7", "\x1b[18~"),
    Text("kf8", "\x1b[19~"),
    Text("kf9", "\x1b[20~"),
    Text("khome", "\x1b[1~"),
    Text("kich1", "\x1b[2~"),
    Text("kcub1", "\x1b[D"),
    Text("knp", "\x1b[6~"),
    Text("kpp", "\x1b[5~"),
    Text("kcuf1", "\x1b[C"),
    Text("kcuu1", "\x1b[A"),
    Text("cud", "\x1b[%p1%dB"),
    Text("cub", "\x1b[%p1%dD"),
    Text("cuf", "\x1b[%p1%dC"),
    Text("cuu", "\x1b[%p1%dA"),
    Text("vpa", "\x1b[%i%p1%dd"),
    Text("acsc", "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"),
    Text("kcbt", "\x1b\x09"),
    Text("smam", "\x1b[?7h"),
    Text("rmam", "\x1b[?7l"),
    Text("enacs", "\x1b)0"),
    Text("kend", "\x1b[4~"),
    Text("setaf", "\x1b[3%p1%dm"),
    Text("setab", "\x1b[4%p1%dm"),
};

constexpr BuiltInSet kXtermSet{"xterm-256color", kXterm};
constexpr BuiltInSet kScreenSet{"screen-256color", kScreen};
constexpr BuiltInSet kLinuxSet{"linux", kLinux};

// Names are matched on a prefix (a name that starts so) or a suffix
// (one that ends so).
struct NamePattern {
  std::string_view text;
  bool suffix;
};

constexpr NamePattern kScreenNames[] = {{"tmux", false}, {"screen", false}};
constexpr NamePattern kLinuxNames[] = {{"linux", false}};
constexpr NamePattern kXtermNames[] = {
    {"xterm", false},   {"-kitty", true},   {"-ghostty", true},  {"alacritty", false}, {"foot", false},
    {"wezterm", false}, {"contour", false}, {"vte", false},      {"gnome", false},     {"konsole", false},
    {"st-", false},     {"iterm", false},   {"-256color", true}, {"-direct", true},
};

bool Matches(std::string_view term, std::span<const NamePattern> patterns) {
  return std::any_of(patterns.begin(), patterns.end(), [term](const NamePattern& p) {
    return p.suffix ? term.ends_with(p.text) : term.starts_with(p.text);
  });
}

}  // namespace

const BuiltInSet& XtermSet() { return kXtermSet; }
const BuiltInSet& ScreenSet() { return kScreenSet; }
const BuiltInSet& LinuxSet() { return kLinuxSet; }

const BuiltInSet* BuiltInSetFor(std::string_view term) {
  if (Matches(term, kScreenNames)) return &kScreenSet;
  if (Matches(term, kLinuxNames)) return &kLinuxSet;
  if (Matches(term, kXtermNames)) return &kXtermSet;
  return nullptr;
}

std::vector<std::uint8_t> CompiledDescription(std::string_view names, std::span<const CapSetting> settings) {
  // Each section as long as its highest place needs.
  std::size_t counts[3] = {};
  for (const CapSetting& s : settings) {
    std::size_t& count = counts[static_cast<int>(s.cap.kind)];
    count = std::max(count, std::size_t{s.cap.index} + 1);
  }
  std::vector<std::uint8_t> flags(counts[0], 0);
  std::vector<int> numbers(counts[1], -1);
  std::vector<int> offsets(counts[2], -1);
  std::vector<std::uint8_t> table;
  for (const CapSetting& s : settings) {
    switch (s.cap.kind) {
      case terminfo::Kind::kFlag: flags[s.cap.index] = 1; break;
      case terminfo::Kind::kNumber: numbers[s.cap.index] = s.number; break;
      case terminfo::Kind::kString:
        offsets[s.cap.index] = static_cast<int>(table.size());
        table.insert(table.end(), s.text.begin(), s.text.end());
        table.push_back(0);
        break;
    }
  }
  const std::size_t flags_at = terminfo::kHeaderSize + names.size() + 1;
  const std::size_t numbers_at = flags_at + flags.size() + (flags_at + flags.size()) % 2;
  const std::size_t strings_at = numbers_at + 2 * numbers.size();
  const std::size_t table_at = strings_at + 2 * offsets.size();
  std::vector<std::uint8_t> out(table_at + table.size(), 0);
  const std::size_t header[] = {terminfo::kLegacyMagic, names.size() + 1, flags.size(),
                                numbers.size(),         offsets.size(),   table.size()};
  for (std::size_t i = 0; i < std::size(header); ++i) PutLe16(out, 2 * i, static_cast<std::uint16_t>(header[i]));
  std::copy(names.begin(), names.end(), out.begin() + terminfo::kHeaderSize);
  std::copy(flags.begin(), flags.end(), out.begin() + static_cast<std::ptrdiff_t>(flags_at));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    PutLe16(out, numbers_at + 2 * i, static_cast<std::uint16_t>(numbers[i]));
  }
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    PutLe16(out, strings_at + 2 * i, static_cast<std::uint16_t>(offsets[i]));
  }
  std::copy(table.begin(), table.end(), out.begin() + static_cast<std::ptrdiff_t>(table_at));
  return out;
}

terminfo::Description BuiltInDescription(const BuiltInSet& set) {
  // Always well formed: its sections are made to fit.
  return *terminfo::Description::Parse(CompiledDescription(set.name, set.settings));
}

}  // namespace dbdel
