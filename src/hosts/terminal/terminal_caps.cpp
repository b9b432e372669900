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

std::string Str(const terminfo::Description& description, terminfo::Cap cap) {
  const std::optional<std::string_view> s = description.String(cap);
  return s ? WithoutPadding(*s) : std::string{};
}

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

TerminalCaps ReadCaps(const terminfo::Description& description, std::string_view name, bool utf8) {
  TerminalCaps caps;
  caps.name = name;
  caps.utf8 = utf8;
  for (const CapRow& row : kCapRows) {
    if (row.flag != nullptr) caps.*row.flag = description.Flag(row.cap);
    if (row.number != nullptr) caps.*row.number = description.Number(row.cap);
    if (row.text != nullptr) caps.*row.text = Str(description, row.cap);
    if (row.key != 0) {
      std::string bytes = Str(description, row.cap);
      if (!bytes.empty()) caps.keys.push_back({std::move(bytes), row.key});
    }
  }
  if (caps.rows <= 0) caps.rows = 24;
  if (caps.cols <= 0) caps.cols = 80;
  if (caps.colours < 0 || caps.setaf.empty() || caps.setab.empty()) caps.colours = 0;
  // tmux erases in the current background colour and erases characters
  // (ech), though its descriptions say neither.
  const bool tmux = name.starts_with("tmux");
  caps.back_colour_erase = caps.back_colour_erase || tmux;
  if (caps.ech.empty() && tmux) caps.ech = "\x1b[%p1%dX";
  if (!caps.smacs.empty() && !caps.rmacs.empty()) {
    for (std::size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(caps.acsc[i]);
      if (letter < 128) caps.line_drawing[letter] = caps.acsc[i + 1];
    }
  }
  return caps;
}

}  // namespace dbdel
