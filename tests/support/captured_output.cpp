// Captured standard descriptors; see captured_output.h.
#include "support/captured_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace dbdel::testing {

CapturedOutput::CapturedOutput(int fd) : fd_(fd) {
  // Text still buffered from before goes to the old descriptor, not into the scratch file.
  std::fflush(nullptr);
  char name[] = "/tmp/dbdel-output-XXXXXX";
  file_ = ::mkstemp(name);
  if (file_ < 0) {
    ADD_FAILURE() << "no scratch file for the output";
    return;
  }
  ::unlink(name);
  saved_ = ::dup(fd_);
  ::dup2(file_, fd_);
}

CapturedOutput::~CapturedOutput() {
  if (saved_ >= 0) {
    // Flushed before the switch back, so that the run's buffered text ends up in the scratch file.
    std::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  if (file_ >= 0) ::close(file_);
}

std::string CapturedOutput::Text() const {
  std::string text;
  if (file_ < 0) return text;
  char block[4096];
  for (off_t at = 0;;) {
    // pread leaves the file offset alone; the writers share it through dup2, so later output still
    // follows on.
    const ssize_t n = ::pread(file_, block, sizeof block, at);
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace dbdel::testing
