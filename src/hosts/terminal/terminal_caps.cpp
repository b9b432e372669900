// Reading the terminal's description; see terminal_caps.h.
#include "hosts/terminal/terminal_caps.h"

#include <term.h>

#include <string_view>
#include <utility>

#include "pc/bios_keys.h"

namespace dbdel {

namespace {

// Takes out terminfo's delay padding ($<5>, $<2*/>): modern terminals need none.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Str(const char* capname) {
  char* s = tigetstr(capname);
  // tigetstr's answer for a name that is not a string capability is (char*)-1.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};  // NOLINT(performance-no-int-to-ptr): that answer
  return WithoutPadding(s);
}

// Key strings of the description, by capability name.
struct DescribedKey {
  const char* capname;
  std::uint16_t word;
};
constexpr DescribedKey kDescribedKeys[] = {
    {"kcuu1", keys::kUp},
    {"kcud1", keys::kDown},
    {"kcub1", keys::kLeft},
    {"kcuf1", keys::kRight},
    {"khome", keys::kHome},
    {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},
    {"knp", keys::kPgDn},
    {"kich1", keys::kIns},
    {"kdch1", keys::kDel},
    {"kf1", keys::FunctionKeyWords(1).plain},
    {"kf2", keys::FunctionKeyWords(2).plain},
    {"kf3", keys::FunctionKeyWords(3).plain},
    {"kf4", keys::FunctionKeyWords(4).plain},
    {"kf5", keys::FunctionKeyWords(5).plain},
    {"kf6", keys::FunctionKeyWords(6).plain},
    {"kf7", keys::FunctionKeyWords(7).plain},
    {"kf8", keys::FunctionKeyWords(8).plain},
    {"kf9", keys::FunctionKeyWords(9).plain},
    {"kf10", keys::FunctionKeyWords(10).plain},
    {"kcbt", keys::kBackTabWords.plain},
};

}  // namespace

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  char* s = tiparm(cap.c_str(), a, b);
  return s == nullptr ? std::string{} : WithoutPadding(s);
}

namespace {

std::size_t DecimalLength(int n) {
  std::size_t length = n < 0 ? 2 : 1;
  for (long long rest = n < 0 ? -static_cast<long long>(n) : n; rest >= 10; rest /= 10) ++length;
  return length;
}

}  // namespace

std::optional<std::size_t> ParamLength(const std::string& cap, int a, int b) {
  if (cap.empty()) return 0;
  std::size_t length = 0;
  bool printed = false;  // a number printed: a later %i is not told
  bool incremented = false;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') return std::nullopt;  // padding
    if (cap[i] != '%') {
      ++length;
      continue;
    }
    const std::string_view rest = std::string_view(cap).substr(i + 1);
    if (rest.starts_with('%')) {
      ++length;
      i += 1;
    } else if (rest.starts_with('i')) {
      if (printed || incremented) return std::nullopt;
      incremented = true;
      ++a;
      ++b;
      i += 1;
    } else if (rest.starts_with("p1%d")) {
      length += DecimalLength(a);
      printed = true;
      i += 4;
    } else if (rest.starts_with("p2%d")) {
      length += DecimalLength(b);
      printed = true;
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return length;
}

namespace {

// The description, read into caps; false when it cannot address the cursor.
bool ReadDescription(TerminalCaps& caps);

// Frees the description that setupterm loaded: everything needed is copied out.
void FreeDescription() {
  TERMINAL* loaded = cur_term;
  set_curterm(nullptr);
  if (loaded != nullptr) del_curterm(loaded);
}

}  // namespace

std::optional<TerminalCaps> LoadTerminalCaps(const char* term, int fd, bool utf8, std::string& error) {
  int status = 0;
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set";
    return std::nullopt;
  }
  if (setupterm(term, fd, &status) != 0) {
    error = std::string("unknown terminal type '") + term + "'";
    return std::nullopt;
  }
  TerminalCaps caps;
  caps.name = term;
  caps.utf8 = utf8;
  const bool usable = ReadDescription(caps);
  FreeDescription();
  if (!usable) {
    error = std::string("terminal type '") + term + "' cannot address the cursor";
    return std::nullopt;
  }
  return caps;
}

namespace {

bool ReadDescription(TerminalCaps& caps) {
  const std::string_view term = caps.name;
  caps.cup = Str("cup");
  if (caps.cup.empty() || tigetflag("hc") > 0) return false;
  caps.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  if (tigetnum("lines") > 0) caps.rows = tigetnum("lines");
  if (tigetnum("cols") > 0) caps.cols = tigetnum("cols");
  caps.setaf = Str("setaf");
  caps.setab = Str("setab");
  if (caps.setaf.empty() || caps.setab.empty()) caps.colours = 0;
  // tmux erases in the current background colour and erases characters
  // (ech), though its descriptions say neither.
  const bool tmux = term.starts_with("tmux");
  caps.back_colour_erase = tigetflag("bce") > 0 || tmux;
  caps.auto_margins = tigetflag("am") > 0;
  caps.eat_newline = tigetflag("xenl") > 0;
  caps.cr = Str("cr");
  caps.home = Str("home");
  caps.clear = Str("clear");
  caps.el = Str("el");
  caps.sgr0 = Str("sgr0");
  caps.bold = Str("bold");
  caps.blink = Str("blink");
  caps.reverse = Str("rev");
  caps.civis = Str("civis");
  caps.cnorm = Str("cnorm");
  caps.cuu1 = Str("cuu1");
  caps.cud1 = Str("cud1");
  caps.cuf1 = Str("cuf1");
  caps.cub1 = Str("cub1");
  caps.smacs = Str("smacs");
  caps.rmacs = Str("rmacs");
  caps.enacs = Str("enacs");
  caps.smam = Str("smam");
  caps.rmam = Str("rmam");
  caps.bel = Str("bel");
  caps.smcup = Str("smcup");
  caps.rmcup = Str("rmcup");
  caps.cuu = Str("cuu");
  caps.cud = Str("cud");
  caps.cuf = Str("cuf");
  caps.cub = Str("cub");
  caps.hpa = Str("hpa");
  caps.vpa = Str("vpa");
  caps.ech = Str("ech");
  if (caps.ech.empty() && tmux) caps.ech = "\x1b[%p1%dX";
  const std::string acsc = Str("acsc");
  if (!caps.smacs.empty() && !caps.rmacs.empty()) {
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(acsc[i]);
      if (letter < 128) caps.line_drawing[letter] = acsc[i + 1];
    }
  }
  for (const DescribedKey& key : kDescribedKeys) {
    std::string bytes = Str(key.capname);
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
