// The script mode's output; see script_output.h.
#include "script/script_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

#include "dblist/list_core.h"
#include "hosts/descriptors/whole_write.h"
#include "script/script_status.h"

namespace dbdel {
namespace {

// The list's name in the run's messages; empty: its own.
std::string& MessageListName() {
  static std::string name;
  return name;
}

// Where the message names the list as its subject: after the lead-in of one
// of the forms "DBList, record 3: ...", "DBList is ...", "cannot open
// DBList: ...". A later mention ("no DBList in DIR") stays as it is. (A
// message that begins with a database's name reads the same way when the
// name is "DBList" itself.)
std::optional<std::size_t> ListSubject(std::string_view message) {
  for (const std::string_view lead : {std::string_view(), std::string_view("cannot open ")}) {
    if (!message.starts_with(lead) || !message.substr(lead.size()).starts_with(kListFileName)) continue;
    const std::string_view after = message.substr(lead.size() + kListFileName.size());
    if (after.empty() || after.front() == ',' || after.front() == ':' || after.front() == ' ') return lead.size();
  }
  return std::nullopt;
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
  if (error_ == 0) error_ = WriteWholeTo(fd_, Text());
  used_ = 0;  // after a failure nothing more is kept: it cannot be written
  return error_ == 0;
}

bool ScriptOutput::Flush() { return fd_ < 0 || WriteOut(); }

bool ScriptOutput::pipe_closed() const { return error_ == EPIPE; }

int OutputFailed(const ScriptOutput& out) {
  if (out.pipe_closed()) return SignalExitStatus(SIGPIPE);  // the reader stopped: quietly
  ScriptMessage(std::string("write error: ") + std::strerror(out.error()));
  return kScriptFileFailure;
}

int WriteOut(std::string_view text) {
  ScriptOutput out(STDOUT_FILENO);
  out.Append(text);
  return out.Flush() ? kScriptDone : OutputFailed(out);
}

int WriteDone(std::string_view text, const std::string& done) {
  ScriptOutput out(STDOUT_FILENO);
  out.Append(text);
  if (out.Flush()) return kScriptDone;
  if (out.pipe_closed()) return OutputFailed(out);
  ScriptMessage(done + ", but standard output failed: " + std::strerror(out.error()));
  return kScriptFileFailure;
}

void SetMessageListName(std::string name) { MessageListName() = std::move(name); }

void ScriptMessage(std::string_view message) {
  std::string line = "dbdel: ";
  const std::optional<std::size_t> subject = MessageListName().empty() ? std::nullopt : ListSubject(message);
  if (subject) {
    line.append(message.substr(0, *subject)).append(MessageListName());
    message.remove_prefix(*subject + kListFileName.size());
  }
  line.append(message);
  line.push_back('\n');
  WriteWholeTo(STDERR_FILENO, line);
}

}  // namespace dbdel
