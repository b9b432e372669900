// The script mode's output; see script_output.h.
#include "script/script_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dbdel {
namespace {

// Writes all of data to fd; 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

ScriptOutput::ScriptOutput(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(2 * kBlockBytes)), size_(2 * kBlockBytes) {}

void ScriptOutput::Append(std::string_view text) {
  char* at = Room(text.size());
  std::memcpy(at, text.data(), text.size());
  Advance(at + text.size());
}

char* ScriptOutput::MakeRoom(std::size_t count) {
  if (used_ >= kBlockBytes && fd_ >= 0) WriteOut();
  if (size_ - used_ < count) {
    const std::size_t size = std::max(size_ * 2, used_ + count);
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    size_ = size;
  }
  return buffer_.get() + used_;
}

bool ScriptOutput::WriteOut() {
  if (error_ == 0) error_ = WriteAll(fd_, Text());
  used_ = 0;  // after a failure nothing more is kept: it cannot be written
  return error_ == 0;
}

bool ScriptOutput::Flush() { return fd_ < 0 || WriteOut(); }

bool ScriptOutput::pipe_closed() const { return error_ == EPIPE; }

void ScriptMessage(std::string_view message) {
  std::string line = "dbdel: ";
  line.append(message);
  line.push_back('\n');
  WriteAll(STDERR_FILENO, line);
}

}  // namespace dbdel
