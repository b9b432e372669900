// The script mode's dispatcher; see script_mode.h.
#include "script/script_mode.h"

#include <csignal>
#include <string>

#include "hosts/screenless/script_host.h"
#include "pc/machine.h"
#include "records/record_file.h"
#include "script/history_mode.h"
#include "script/list_for_change.h"
#include "script/list_mode.h"
#include "script/remove_mode.h"
#include "script/script_output.h"
#include "script/script_question.h"
#include "script/undo_mode.h"

namespace dbdel {

int RunScriptMode(const CommandLine& line, const NameCharset& charset, FileSystem& files, const JournalPlace& journal) {
  // A listing piped into a program that stops reading ends quietly.
  std::signal(SIGPIPE, SIG_DFL);
  SetMessageListName(line.directory_given ? ListFileText(line.directory) : std::string());
  // The history reads only the journal: no PC, no DBList.
  if (line.action == CommandLine::Action::History) return RunHistory(line, charset, files, journal);
  ScriptHost host;
  MachineSession pc(host, files);
  if (line.action == CommandLine::Action::Undo) return RunUndo(line, charset, host, files, journal);
  const RunWrites writes = line.action == CommandLine::Action::List || line.dry_run ? RunWrites::No : RunWrites::Yes;
  if (const RecordFileResult failure = InitRecordFiles()) return ReportListFailure(*failure, writes);
  return line.action == CommandLine::Action::List ? RunList(line, charset, files)
                                                  : RunRemoval(line, charset, writes, journal, host, files);
}

}  // namespace dbdel
