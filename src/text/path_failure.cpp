// A failed file call's line; see path_failure.h.
#include "text/path_failure.h"

#include <cstring>

#include "text/printable_text.h"

namespace dbdel {

std::string PathFailure(std::string_view what, std::string_view path, int error) {
  std::string text(what);
  text += ' ';
  AppendPrintableText(text, path);
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace dbdel
