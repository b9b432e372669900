// The script mode's shared look at DBList; see list_for_change.h.
#include "script/list_for_change.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dblist/list_core.h"
#include "pc/dos_files.h"
#include "records/failure_text.h"
#include "report/fatal_report.h"
#include "script/script_output.h"

namespace dbdel {

ListCheck CheckListAt(FileSystem& files, const std::string& path, RunWrites writes, int* kept_fd) {
  FileStatus status;
  if (const int error = files.StatusByName(path, LinkRule::Follow, status); error != 0) {
    return {error == ENOENT ? ListPresence::Missing : ListPresence::Unusable, error == ENOENT ? 0 : error};
  }
  if (status.kind == FileKind::Directory) return {ListPresence::Unusable, EISDIR};
  if (status.kind != FileKind::Regular) return {ListPresence::Unusable, EINVAL};
  if (writes == RunWrites::No) return {ListPresence::Present, 0};
  if (DosReadOnly(status)) return {ListPresence::ReadOnly, 0};
  int fd = -1;
  if (const int error = files.Open(path, OpenMode::ReadWrite, 0, fd); error != 0) {
    return {ListPresence::Unusable, error};
  }
  if (kept_fd != nullptr) {
    *kept_fd = fd;
  } else {
    files.Close(fd);
  }
  return {ListPresence::Present, 0};
}

ListCheck CheckListFile(FileSystem& files, RunWrites writes) {
  std::string path;
  if (const int error = ResolveDosName(kListFileName, path); error != 0) return {ListPresence::NameNotRead, error};
  return CheckListAt(files, path, writes);
}

int ReportListFailure(const RecordFileFailure& failure, RunWrites writes) {
  if (writes == RunWrites::Yes) WriteErrorReport(failure, kDetailText);
  ScriptMessage(FailureText(failure));
  return kScriptFileFailure;
}

int CannotOpenList(int error) {
  ScriptMessage(std::string("cannot open DBList: ") + std::strerror(error));
  return kScriptFileFailure;
}

int ListInUse() {
  ScriptMessage("DBList is in use by another program");
  return kScriptBusy;
}

std::optional<int> RefuseWithoutAnswer(const CommandLine& line, std::string_view doing) {
  if (line.yes || line.dry_run || ::isatty(STDIN_FILENO)) return std::nullopt;
  ScriptMessage("not " + std::string(doing) + " without --yes when standard input is not a terminal");
  return kScriptUsage;
}

JournalWait JournalLockWait(ScriptHost& host, int wait_seconds) {
  JournalWait wait;
  wait.now_ms = [&host] { return host.MonotonicMs(); };
  wait.sleep_ms = [&host](int ms) { host.Sleep(ms); };
  wait.deadline_ms = host.MonotonicMs() + static_cast<long>(wait_seconds) * 1000;
  return wait;
}

}  // namespace dbdel
