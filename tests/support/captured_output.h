// One of the process's standard descriptors sent to a scratch file while an
// object of this type lives, for tests of what a run writes there.
#pragma once

#include <string>

namespace dbdel::testing {

class CapturedOutput {
 public:
  // Sends fd (STDOUT_FILENO, STDERR_FILENO) to a fresh scratch file.
  explicit CapturedOutput(int fd);
  // Puts the descriptor back.
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Everything written to the descriptor so far.
  std::string Text() const;

 private:
  int fd_;
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace dbdel::testing
