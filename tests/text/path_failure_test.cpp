// A failed file call's line: what failed, the path as printable text, the
// system's reason.
#include "text/path_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/printable_text.h"

namespace dbdel {
namespace {

TEST(PathFailureTest, TellsWhatThePrintablePathAndTheReason) {
  EXPECT_EQ(PathFailure("cannot open", "state/journal", ENOENT),
            std::string("cannot open state/journal: ") + std::strerror(ENOENT));
  // A path from outside may hold anything: the line stays one line.
  const std::string odd = "a\nb\x1b[2J";
  const std::string line = PathFailure("cannot sync", odd, EIO);
  EXPECT_EQ(line, "cannot sync " + PrintableText(odd) + ": " + std::strerror(EIO));
  EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
}

}  // namespace
}  // namespace dbdel
