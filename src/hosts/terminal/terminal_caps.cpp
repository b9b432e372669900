// Reading the terminal's description; see terminal_caps.h.
#include "hosts/terminal/terminal_caps.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "hosts/terminal/terminfo.h"
#include "pc/bios_keys.h"

namespace dbdel {

namespace {

// Takes out terminfo's delay padding ($<5>, $<2*/>): modern terminals need none.
std::string WithoutPadding(std::string_view s) {
  if (s.find("$<") == std::string_view::npos) return std::string(s);  // most strings have none
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.substr(i).starts_with("$<")) {
      const std::size_t end = s.find('>', i + 2);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

using terminfo::Named;

std::string Str(const terminfo::Description& description, terminfo::Cap cap) {
  const std::optional<std::string_view> s = description.String(cap);
  return s ? WithoutPadding(*s) : std::string{};
}

// Key strings of the description, by capability.
struct DescribedKey {
  terminfo::Cap cap;
  std::uint16_t word;
};
constexpr DescribedKey kDescribedKeys[] = {
    {Named("kcuu1"), keys::kUp},
    {Named("kcud1"), keys::kDown},
    {Named("kcub1"), keys::kLeft},
    {Named("kcuf1"), keys::kRight},
    {Named("khome"), keys::kHome},
    {Named("kend"), keys::kEnd},
    {Named("kpp"), keys::kPgUp},
    {Named("knp"), keys::kPgDn},
    {Named("kich1"), keys::kIns},
    {Named("kdch1"), keys::kDel},
    {Named("kf1"), keys::FunctionKeyWords(1).plain},
    {Named("kf2"), keys::FunctionKeyWords(2).plain},
    {Named("kf3"), keys::FunctionKeyWords(3).plain},
    {Named("kf4"), keys::FunctionKeyWords(4).plain},
    {Named("kf5"), keys::FunctionKeyWords(5).plain},
    {Named("kf6"), keys::FunctionKeyWords(6).plain},
    {Named("kf7"), keys::FunctionKeyWords(7).plain},
    {Named("kf8"), keys::FunctionKeyWords(8).plain},
    {Named("kf9"), keys::FunctionKeyWords(9).plain},
    {Named("kf10"), keys::FunctionKeyWords(10).plain},
    {Named("kcbt"), keys::kBackTabWords.plain},
};

}  // namespace

namespace {

// Walks a parameterised string of the plain form that the cursor movements
// of common terminals take: characters, %%, one %i before any number, and
// %p1 or %p2 each printed at once by %d. Each piece goes to literal (text
// sent as it is) or number (a parameter in decimal); false for any other
// form, padding included, which the full expansion handles. number is told
// which parameter (1 or 2) and its value.
template <typename Literal, typename Number>
bool WalkPlainForm(std::string_view cap, int a, int b, Literal&& literal, Number&& number) {
  bool printed = false;  // a number printed: a later %i is not told
  bool incremented = false;
  std::size_t plain = 0;  // where the characters not yet handed on start
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') return false;  // padding
    if (cap[i] != '%') continue;
    literal(cap.substr(plain, i - plain));
    const std::string_view rest = cap.substr(i + 1);
    if (rest.starts_with('%')) {
      literal("%");
      i += 1;
    } else if (rest.starts_with('i')) {
      if (printed || incremented) return false;
      incremented = true;
      ++a;
      ++b;
      i += 1;
    } else if (rest.starts_with("p1%d") || rest.starts_with("p2%d")) {
      number(rest[1] - '0', rest[1] == '1' ? a : b);
      printed = true;
      i += 4;
    } else {
      return false;
    }
    plain = i + 1;
  }
  literal(cap.substr(plain));
  return true;
}

std::size_t DecimalLength(int n) {
  std::size_t length = n < 0 ? 2 : 1;
  for (long long rest = n < 0 ? -static_cast<long long>(n) : n; rest >= 10; rest /= 10) ++length;
  return length;
}

}  // namespace

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  // The plain form is written directly: a screen's every cursor move and
  // colour change comes here.
  std::string out;
  const bool plain = WalkPlainForm(
      cap, a, b, [&out](std::string_view text) { out += text; },
      [&out](int /*which*/, int n) {
        char digits[16];
        const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), n);
        out.append(digits, end.ptr);
      });
  if (plain) return out;
  const int params[] = {a, b};
  return WithoutPadding(terminfo::Expand(cap, params));
}

std::optional<std::size_t> ParamLength(const std::string& cap, int a, int b) { return PlainForm(cap).Length(a, b); }

PlainForm::PlainForm(const std::string& cap) {
  // Walked with both parameters 0, each number printed is the increment.
  plain_ = WalkPlainForm(
      cap, 0, 0, [this](std::string_view text) { fixed_ += text.size(); },
      [this](int which, int n) {
        increment_ = n;
        ++(which == 1 ? prints_a_ : prints_b_);
      });
}

std::optional<std::size_t> PlainForm::Length(int a, int b) const {
  if (!plain_) return std::nullopt;
  return fixed_ + static_cast<std::size_t>(prints_a_) * DecimalLength(a + increment_) +
         static_cast<std::size_t>(prints_b_) * DecimalLength(b + increment_);
}

namespace {

// The description, read into caps; false when it cannot address the cursor.
bool ReadDescription(const terminfo::Description& description, TerminalCaps& caps);

// The positive number in an environment variable (decimal, 0x hexadecimal or
// 0 octal); 0 when it is not set or not such a number.
int PositiveEnv(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  return end != text && *end == '\0' && value > 0 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

}  // namespace

std::optional<TerminalCaps> LoadTerminalCaps(const char* term, bool utf8, std::string& error) {
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set";
    return std::nullopt;
  }
  const std::optional<terminfo::Description> description = terminfo::FindDescription(term);
  // A generic type (a modem line, a network) names no terminal, and a
  // hard-copy one has no screen.
  if (!description || description->Flag(Named("gn")) || description->Flag(Named("hc"))) {
    error = std::string("unknown terminal type '") + term + "'";
    return std::nullopt;
  }
  TerminalCaps caps;
  caps.name = term;
  caps.utf8 = utf8;
  if (!ReadDescription(*description, caps)) {
    error = std::string("terminal type '") + term + "' cannot address the cursor";
    return std::nullopt;
  }
  return caps;
}

namespace {

bool ReadDescription(const terminfo::Description& description, TerminalCaps& caps) {
  const auto str = [&description](terminfo::Cap cap) { return Str(description, cap); };
  const std::string_view term = caps.name;
  caps.cup = str(Named("cup"));
  if (caps.cup.empty()) return false;
  caps.colours = std::max(description.Number(Named("colors")), 0);
  // The size for when the terminal cannot tell its own: $LINES and $COLUMNS
  // where they are set, else the description's.
  const int rows = PositiveEnv("LINES") > 0 ? PositiveEnv("LINES") : description.Number(Named("lines"));
  const int cols = PositiveEnv("COLUMNS") > 0 ? PositiveEnv("COLUMNS") : description.Number(Named("cols"));
  if (rows > 0) caps.rows = rows;
  if (cols > 0) caps.cols = cols;
  caps.setaf = str(Named("setaf"));
  caps.setab = str(Named("setab"));
  if (caps.setaf.empty() || caps.setab.empty()) caps.colours = 0;
  // tmux erases in the current background colour and erases characters
  // (ech), though its descriptions say neither.
  const bool tmux = term.starts_with("tmux");
  caps.back_colour_erase = description.Flag(Named("bce")) || tmux;
  caps.auto_margins = description.Flag(Named("am"));
  caps.eat_newline = description.Flag(Named("xenl"));
  caps.cr = str(Named("cr"));
  caps.home = str(Named("home"));
  caps.clear = str(Named("clear"));
  caps.el = str(Named("el"));
  caps.sgr0 = str(Named("sgr0"));
  caps.bold = str(Named("bold"));
  caps.blink = str(Named("blink"));
  caps.reverse = str(Named("rev"));
  caps.civis = str(Named("civis"));
  caps.cnorm = str(Named("cnorm"));
  caps.cuu1 = str(Named("cuu1"));
  caps.cud1 = str(Named("cud1"));
  caps.cuf1 = str(Named("cuf1"));
  caps.cub1 = str(Named("cub1"));
  caps.smacs = str(Named("smacs"));
  caps.rmacs = str(Named("rmacs"));
  caps.enacs = str(Named("enacs"));
  caps.smam = str(Named("smam"));
  caps.rmam = str(Named("rmam"));
  caps.bel = str(Named("bel"));
  caps.smcup = str(Named("smcup"));
  caps.rmcup = str(Named("rmcup"));
  caps.cuu = str(Named("cuu"));
  caps.cud = str(Named("cud"));
  caps.cuf = str(Named("cuf"));
  caps.cub = str(Named("cub"));
  caps.hpa = str(Named("hpa"));
  caps.vpa = str(Named("vpa"));
  caps.ech = str(Named("ech"));
  if (caps.ech.empty() && tmux) caps.ech = "\x1b[%p1%dX";
  const std::string acsc = str(Named("acsc"));
  if (!caps.smacs.empty() && !caps.rmacs.empty()) {
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(acsc[i]);
      if (letter < 128) caps.line_drawing[letter] = acsc[i + 1];
    }
  }
  for (const DescribedKey& key : kDescribedKeys) {
    std::string bytes = str(key.cap);
    if (!bytes.empty()) caps.keys.push_back({std::move(bytes), key.word});
  }
  return true;
}

}  // namespace

TerminalCaps AnsiCaps(int colours, bool back_colour_erase, bool utf8) {
  TerminalCaps caps;
  caps.name = "ansi-test";
  caps.utf8 = utf8;
  caps.colours = colours;
  caps.back_colour_erase = back_colour_erase;
  caps.auto_margins = true;
  caps.eat_newline = true;
  // The sequences of an ANSI terminal, set from a table: one assignment each
  // from a literal, inlined at -O3, draws a false overlap report from g++ 12.
  static constexpr std::pair<std::string TerminalCaps::*, std::string_view> kAnsiStrings[] = {
      {&TerminalCaps::cr, "\r"},
      {&TerminalCaps::home, "\x1b[H"},
      {&TerminalCaps::clear, "\x1b[H\x1b[J"},
      {&TerminalCaps::el, "\x1b[K"},
      {&TerminalCaps::sgr0, "\x1b[m"},
      {&TerminalCaps::bold, "\x1b[1m"},
      {&TerminalCaps::blink, "\x1b[5m"},
      {&TerminalCaps::reverse, "\x1b[7m"},
      {&TerminalCaps::civis, "\x1b[?25l"},
      {&TerminalCaps::cnorm, "\x1b[?25h"},
      {&TerminalCaps::cuu1, "\x1b[A"},
      {&TerminalCaps::cud1, "\n"},
      {&TerminalCaps::cuf1, "\x1b[C"},
      {&TerminalCaps::cub1, "\b"},
      {&TerminalCaps::smacs, "\x1b(0"},
      {&TerminalCaps::rmacs, "\x1b(B"},
      {&TerminalCaps::bel, "\a"},
      {&TerminalCaps::smcup, "\x1b[?1049h"},
      {&TerminalCaps::rmcup, "\x1b[?1049l"},
      {&TerminalCaps::cup, "\x1b[%i%p1%d;%p2%dH"},
      {&TerminalCaps::cuu, "\x1b[%p1%dA"},
      {&TerminalCaps::cud, "\x1b[%p1%dB"},
      {&TerminalCaps::cuf, "\x1b[%p1%dC"},
      {&TerminalCaps::cub, "\x1b[%p1%dD"},
      {&TerminalCaps::hpa, "\x1b[%i%p1%dG"},
      {&TerminalCaps::vpa, "\x1b[%i%p1%dd"},
      {&TerminalCaps::ech, "\x1b[%p1%dX"},
  };
  for (const auto& [member, text] : kAnsiStrings) caps.*member = std::string(text);
  if (colours >= 16) {
    caps.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    caps.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  } else if (colours >= 8) {
    caps.setaf = "\x1b[3%p1%dm";
    caps.setab = "\x1b[4%p1%dm";
  }
  for (const char* pair = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~00"; *pair != '\0'; pair += 2) {
    caps.line_drawing[static_cast<unsigned char>(pair[0])] = pair[1];
  }
  return caps;
}

}  // namespace dbdel
