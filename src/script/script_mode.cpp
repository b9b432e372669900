// The script mode's two runs, --list and --remove; see script_mode.h.
//
// Both run on the PC with a host that has no screen (its files and clock
// are the full-screen run's), and on the list core, so that a removal
// writes the same bytes and erases DBList exactly when the screen would.
#include "script/script_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "dblist/list_core.h"
#include "hosts/screenless/script_host.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "records/record_file.h"
#include "report/fatal_report.h"
#include "script/list_text.h"
#include "script/script_output.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

constexpr int kLockRetryMs = 100;

// What the file system says of DBList before the record layer opens it.
enum class ListPresence { Missing, ReadOnly, Present, Unusable };

struct ListCheck {
  ListPresence presence = ListPresence::Missing;
  int error = 0;  // Unusable: why
};

// DBList as the DOS layer finds it (its name matched without regard to
// case), and whether the program may write it: the owner's write bit
// decides, whoever runs the program.
ListCheck CheckListFile() {
  const std::string path = ResolveDosName(kListFileName);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {ListPresence::Missing, 0};
    return {ListPresence::Unusable, errno};
  }
  if (S_ISDIR(st.st_mode)) return {ListPresence::Unusable, EISDIR};
  if (!S_ISREG(st.st_mode)) return {ListPresence::Unusable, EINVAL};
  if (!(st.st_mode & S_IWUSR)) return {ListPresence::ReadOnly, 0};
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {ListPresence::Unusable, errno};
  ::close(fd);
  return {ListPresence::Present, 0};
}

// A record-file failure: the error box's line on stderr and the report
// file the full-screen run writes.
int ReportFailure(const RecordFileFailure& failure) {
  WriteErrorReport(failure, kDetailText);
  ScriptMessage(FailureLine(failure));
  return kScriptFileFailure;
}

int CannotOpen(int error) {
  ScriptMessage(std::string("cannot open DBList: ") + std::strerror(error));
  return kScriptFileFailure;
}

// The ending signals wait while a removal writes, so that a record and the
// header it goes with are written together; they act when it is done.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

long MonotonicMsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void SleepMs(int ms) {
  timespec delay{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

// --list: every entry in use as it comes, in large writes.
int List(const CommandLine& line, bool utf8) {
  ScriptOutput out(STDOUT_FILENO);
  auto finish = [&]() {
    if (out.Flush()) return kScriptDone;
    if (out.pipe_closed()) return SignalExitStatus(SIGPIPE);  // the reader stopped: quietly
    ScriptMessage(std::string("cannot write the list: ") + std::strerror(out.error()));
    return kScriptFileFailure;
  };

  const ListCheck check = CheckListFile();
  if (check.presence == ListPresence::Missing) {
    if (line.json) out.Append("[]\n");
    return finish();
  }
  if (check.presence == ListPresence::Unusable) return CannotOpen(check.error);

  DbList list;
  // A read-only list is read as it is; listing takes no lock and writes nothing.
  ListResult result = OpenDbList(list, kListFileName, DbListAccess::ReadOnly);
  if (result.outcome == ListOutcome::NotOpened) return CannotOpen(EACCES);
  if (result.outcome == ListOutcome::Failed) return ReportFailure(result.failure);

  const ListFormat format = line.json ? ListFormat::Json : line.records ? ListFormat::Records : ListFormat::Names;
  result = WriteListing(list, format, utf8, out);
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Failed) {
    out.Flush();
    return ReportFailure(result.failure);
  }
  return finish();
}

// The question on standard error, and the answer as a line from the terminal.
bool Confirmed(const std::string& name, std::int32_t record, const std::string& directory) {
  const std::string where = directory.empty() ? std::string(".") : PrintableText(directory);
  const std::string slash = where.back() == '/' ? "" : "/";
  const std::string question =
      "Remove " + name + " (record " + std::to_string(record) + ") from " + where + slash + "DBList? [y/N] ";
  (void)!::write(STDERR_FILENO, question.data(), question.size());
  std::string answer;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    answer.push_back(c);
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  for (char& ch : answer) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return answer == "y" || answer == "yes";
}

// "3, 7": the record numbers of the entries that share a name.
std::string RecordList(const std::vector<EntryInUse>& entries) {
  std::string out;
  for (const EntryInUse& e : entries) {
    if (!out.empty()) out += ", ";
    out += std::to_string(e.record);
  }
  return out;
}

// --remove and --remove-record, --dry-run among them.
int Remove(const CommandLine& line, bool utf8) {
  const std::string where = line.directory.empty() ? std::string(".") : PrintableText(line.directory);
  const bool asks = !line.yes && !line.dry_run;
  if (asks && !::isatty(STDIN_FILENO)) {
    ScriptMessage("not removing without --yes when standard input is not a terminal");
    return kScriptUsage;
  }

  const ListCheck check = CheckListFile();
  if (check.presence == ListPresence::Missing) {
    ScriptMessage("no DBList in " + where);
    return kScriptNothingRemoved;
  }
  if (check.presence == ListPresence::ReadOnly) {
    ScriptMessage("DBList is read-only");
    return kScriptFileFailure;
  }
  if (check.presence == ListPresence::Unusable) return CannotOpen(check.error);

  // Another program may hold the list: try again until the wait is over.
  DbList list;
  ListResult result;
  const long deadline = MonotonicMsNow() + static_cast<long>(line.wait_seconds) * 1000;
  for (;;) {
    result = OpenDbList(list);
    if (result.outcome != ListOutcome::Locked) break;
    if (MonotonicMsNow() >= deadline) {
      ScriptMessage("DBList is in use by another program");
      return kScriptBusy;
    }
    SleepMs(kLockRetryMs);
  }
  if (result.outcome == ListOutcome::NotOpened) {
    const ListCheck again = CheckListFile();
    if (again.presence == ListPresence::Missing) {
      ScriptMessage("no DBList in " + where);
      return kScriptNothingRemoved;
    }
    return CannotOpen(again.error != 0 ? again.error : EACCES);
  }
  if (result.outcome == ListOutcome::Failed) return ReportFailure(result.failure);

  // The entries that match: by record, by name, or both.
  const std::string wanted = line.remove_name ? *line.remove_name : std::string();
  std::vector<EntryInUse> matches;
  result = ReadEntriesInUse(list, [&](const EntryInUse& in_use) {
    if (line.remove_record ? in_use.record == *line.remove_record
                           : NameText(in_use.entry.DatabaseName(), utf8) == wanted) {
      matches.push_back(in_use);
    }
  });
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Failed) return ReportFailure(result.failure);
  if (list.EntriesInUse == 0) {
    ScriptMessage("DBList has no entries in use");
    return kScriptNothingRemoved;
  }
  if (matches.empty()) {
    ScriptMessage(line.remove_record ? "record " + std::to_string(*line.remove_record) + " is not an entry in use"
                                     : "no entry in use named " + PrintableText(wanted));
    return kScriptNothingRemoved;
  }
  const EntryInUse chosen = matches.front();
  const std::string name = NameText(chosen.entry.DatabaseName(), utf8);
  if (line.remove_record && line.remove_name && name != wanted) {
    ScriptMessage("record " + std::to_string(chosen.record) + " is named " + name + ", not " + PrintableText(wanted));
    return kScriptNothingRemoved;
  }
  if (matches.size() > 1) {
    ScriptMessage(PrintableText(wanted) + " is the name of records " + RecordList(matches) +
                  "; choose one with --remove-record");
    return kScriptNothingRemoved;
  }

  const std::string done = name + " (record " + std::to_string(chosen.record) + ")";
  const bool last = list.EntriesInUse == 1;
  if (line.dry_run) {
    // Nothing is written: the list is left for the end of the run to close.
    std::string said = "would remove " + done + "\n";
    if (last) said += "would erase DBList\n";
    ScriptOutput out(STDOUT_FILENO);
    out.Append(said);
    return out.Flush() ? kScriptDone : kScriptFileFailure;
  }
  if (asks && !Confirmed(name, chosen.record, line.directory)) return kScriptNothingRemoved;

  {
    EndSignalsHeld held;
    result = RemoveEntry(list, chosen);
    if (result.outcome == ListOutcome::Done) result = CloseDbList(list, true);
  }
  if (result.outcome == ListOutcome::Stopped) return SignalExitStatus(result.signal);
  if (result.outcome == ListOutcome::Changed) {
    ScriptMessage("DBList was changed by another program; nothing was removed");
    return kScriptBusy;
  }
  if (result.outcome == ListOutcome::Failed) return ReportFailure(result.failure);
  if (line.verbose) {
    std::string said = "removed " + done + "\n";
    if (list.Erased) said += "erased DBList\n";
    ScriptOutput out(STDOUT_FILENO);
    out.Append(said);
    if (!out.Flush()) return kScriptFileFailure;
  }
  return kScriptDone;
}

}  // namespace

ListResult WriteListing(DbList& list, ListFormat format, bool utf8, ScriptOutput& out) {
  bool first = true;
  ListResult result = ReadEntriesInUse(list, [&](const EntryInUse& in_use) {
    if (format == ListFormat::Json) {
      out.Append(first ? "[\n  " : ",\n  ");
      char* at = out.Room(kJsonEntryRoom);
      out.Advance(WriteJsonEntry(at, in_use.record, in_use.entry.bytes.data() + 5, in_use.entry.bytes[4]));
    } else {
      char* at = out.Room(kListLineRoom);
      out.Advance(WriteListLine(at, in_use.record, in_use.entry.bytes.data() + 5, in_use.entry.bytes[4], utf8,
                                format == ListFormat::Records));
    }
    first = false;
  });
  if (result.outcome == ListOutcome::Done && format == ListFormat::Json) out.Append(first ? "[]\n" : "\n]\n");
  return result;
}

int RunScriptMode(const CommandLine& line, bool utf8) {
  // A listing piped into a program that stops reading ends quietly.
  std::signal(SIGPIPE, SIG_DFL);
  ScriptHost host;
  MachineSession pc(host);
  if (const RecordFileResult failure = InitRecordFiles()) return ReportFailure(*failure);
  return line.action == CommandLine::Action::List ? List(line, utf8) : Remove(line, utf8);
}

}  // namespace dbdel
