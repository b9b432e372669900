// The script mode's standard output and error: text in large writes,
// failures noted rather than lost, and the exit status of output that
// failed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace dbdel {

// Standard output, collected and written in blocks. A write that fails is
// kept (its errno) and ends further writing; a closed pipe is told apart,
// since a listing piped into a program that stops reading ends quietly.
// Without a file descriptor (-1) the text is only collected.
class ScriptOutput {
 public:
  explicit ScriptOutput(int fd);
  void Append(std::string_view text);
  // Room for at least count bytes at the returned place; Advance(end) then
  // keeps what was written up to end. Full blocks are written out first.
  char* Room(std::size_t count) {
    if (used_ < kBlockBytes && size_ - used_ >= count) return buffer_.get() + used_;
    return MakeRoom(count);
  }
  void Advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Writes everything out; false once a write failed.
  bool Flush();
  // What is collected and not yet written.
  std::string_view Text() const { return {buffer_.get(), used_}; }
  bool failed() const { return error_ != 0; }
  bool pipe_closed() const;
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
  char* MakeRoom(std::size_t count);
  bool WriteOut();
  int fd_;
  // Left unwritten until used, so that a short listing touches only the
  // memory it fills.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  int error_ = 0;
};

// Writes "dbdel: " and the message, and a line end, to standard error. A
// message about DBList itself (one that begins with its name, or with
// "cannot open DBList") names it as the run's list name says.
void ScriptMessage(std::string_view message);

// The exit status for standard output that could not be written: a reader
// that stopped reading ends the run quietly (128 + SIGPIPE); anything else
// is told, kScriptFileFailure.
int OutputFailed(const ScriptOutput& out);
// Writes text to standard output: kScriptDone, or OutputFailed's status.
int WriteOut(std::string_view text);
// Writes what a run did to standard output (done: "removed ALPHA (record
// 2)"): kScriptDone; a failure other than a closed pipe is told as "DONE,
// but standard output failed: REASON", kScriptFileFailure.
int WriteDone(std::string_view text, const std::string& done);

// How the run's messages name DBList: "DIR/DBList" (ListFileText) where the
// command line gave DIR, so that the messages of a loop over directories
// tell which one they are about; empty, as at the start, for "DBList" alone.
// Set once, at the start of a run.
void SetMessageListName(std::string name);

}  // namespace dbdel
