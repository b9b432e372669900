// The listing; see list_mode.h.
#include "script/list_mode.h"

#include <unistd.h>

#include <cerrno>

#include "dblist/list_core.h"
#include "script/list_for_change.h"
#include "script/list_text.h"
#include "script/script_output.h"
#include "script/script_status.h"

namespace dbdel {

int RunList(const CommandLine& line, const NameCharset& charset, FileSystem& files) {
  ScriptOutput out(STDOUT_FILENO);
  auto finish = [&]() { return out.Flush() ? kScriptDone : OutputFailed(out); };

  const ListCheck check = CheckListFile(files, RunWrites::No);
  if (check.presence == ListPresence::NameNotRead) {
    return ReportListFailure(ListNameNotRead(check.error), RunWrites::No);
  }
  if (check.presence == ListPresence::Missing) {
    if (line.json) out.Append("[]\n");
    return finish();
  }
  if (check.presence == ListPresence::Unusable) return CannotOpenList(check.error);

  DbList list;
  ListResult result = OpenDbList(list, kListFileName, DbListAccess::ReadOnly);
  if (result.outcome == ListOutcome::NotOpened) {
    return CannotOpenList(result.failure.system_error != 0 ? result.failure.system_error : EACCES);
  }
  if (result.outcome == ListOutcome::Failed) return ReportListFailure(result.failure, RunWrites::No);

  const ListFormat format = line.json ? ListFormat::Json : line.records ? ListFormat::Records : ListFormat::Names;
  result = WriteListing(list, format, charset, out);
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Failed) {
    out.Flush();
    return ReportListFailure(result.failure, RunWrites::No);
  }
  return finish();
}

}  // namespace dbdel
