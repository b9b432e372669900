// Choosing the terminal's capabilities; see terminal_type.h.
#include "hosts/terminal/terminal_type.h"

#include <climits>
#include <cstdlib>

#include "hosts/terminal/built_in_descriptions.h"
#include "hosts/terminal/terminfo.h"

namespace dbdel {

namespace {

// The positive number in an environment variable (decimal, 0x hexadecimal or
// 0 octal); 0 when it is not set or not such a number.
int PositiveEnv(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  return end != text && *end == '\0' && value > 0 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

// The description of term: the one the search finds, else its family's built-in set.
std::optional<terminfo::Description> DescriptionOf(std::string_view term) {
  if (std::optional<terminfo::Description> found = terminfo::FindDescription(term)) return found;
  if (const BuiltInSet* set = BuiltInSetFor(term)) return BuiltInDescription(*set);
  return std::nullopt;
}

}  // namespace

std::optional<TerminalCaps> LoadTerminalCaps(const char* term, bool utf8, std::string& error) {
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set";
    return std::nullopt;
  }
  const std::optional<terminfo::Description> description = DescriptionOf(term);
  std::optional<TerminalCaps> caps;
  if (description) caps = ReadCaps(*description, term, utf8);
  if (!caps || caps->generic || caps->no_screen) {
    error = std::string("unknown terminal type '") + term + "'";
    return std::nullopt;
  }
  if (caps->cup.empty()) {
    error = std::string("terminal type '") + term + "' cannot address the cursor";
    return std::nullopt;
  }
  // The size for when the terminal cannot tell its own: $LINES and $COLUMNS
  // where they are set, else the description's.
  if (const int rows = PositiveEnv("LINES"); rows > 0) caps->rows = rows;
  if (const int cols = PositiveEnv("COLUMNS"); cols > 0) caps->cols = cols;
  return caps;
}

}  // namespace dbdel
