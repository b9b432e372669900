// The glyph table of a code page for a test, built by iconv as the program
// builds it; a page iconv cannot convert fails the test that asked.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/code_page.h"

namespace dbdel::testing {

inline GlyphTable CodePageTable(int page) {
  std::string error;
  std::optional<GlyphTable> table = IconvGlyphTable(page, error);
  if (!table) ADD_FAILURE() << error;
  return table.value_or(GlyphTable{});
}

}  // namespace dbdel::testing
