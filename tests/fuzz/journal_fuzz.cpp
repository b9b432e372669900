// The journal's reader on any journal bytes. The input is the journal.
// - --history --json (one directory, and all) is one valid JSON array (RFC
//   8259) of one object a removal shown, UTF-8 without a control character;
//   the lines hold no control character but their tabs and ends.
// - The history holds exactly the whole removal lines and (of all
//   directories) counts exactly the damaged lines, each line read alone,
//   naming the newest; the same from blocks of any size, fed from the end.
// - A removal line's summary, where it gives one, is what the full reader
//   reads of the line: the line is whole, a removal, with the same members.
// - The undo's choice is a whole removal line of its directory (and record),
//   or a damaged line when it refuses, numbered from the end; its plan writes only where the file
//   matches the removal, and only the removal's own bytes.
// - The whole `--undo --yes` of the script mode, on the journal in a scratch
//   directory (its "/data/a" that directory's real path, and the seeds'
//   "dev": 2049, "ino": 131077 those of the DBList put there, drawn from the
//   chosen removal and the input's last byte): it writes nothing, neither to
//   the directory nor to the journal, unless the chosen line is whole and
//   the file matches it; and where it writes, DBList ends exactly as the
//   plan says and the journal gains the undo's lines, its undone line
//   among them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/json_check.h"
#include "fuzz/scratch_dir.h"
#include "journal/journal_history.h"
#include "journal/journal_samples.h"
#include "journal/removal_summary.h"
#include "journal/undo_choice.h"
#include "journal/undo_plan.h"
#include "script/script_mode.h"
#include "support/file_double.h"

namespace dbdel::fuzzing {
namespace {

constexpr std::size_t kMaxJournalBytes = 1 << 16;
const std::string kDir = "/data/a";

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "journal check failed: %s\n--- detail:\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// Each line read alone, as the history should see it.
struct LineByLine {
  std::vector<std::optional<JournalEvent>> events;  // by line number - 1; nothing: damaged
  std::vector<std::int64_t> damaged;
  std::size_t removals_here = 0;
  std::size_t removals = 0;
};

LineByLine ReadEachLine(std::string_view journal) {
  LineByLine seen;
  JournalLineReader reader;
  while (!journal.empty()) {
    const std::size_t end = journal.find('\n');
    const std::string_view text = journal.substr(0, end);
    journal.remove_prefix(end == std::string_view::npos ? journal.size() : end + 1);
    std::optional<JournalEvent> event = text.size() > kMaxJournalLineBytes ? std::nullopt : reader.Read(text);
    if (const std::optional<RemovalSummary> summary = SummarizeRemoval(text)) {
      const auto* removal = event ? std::get_if<RemovalEvent>(&*event) : nullptr;
      if (removal == nullptr || SummaryOf(*removal) != *summary) Fail("the summary differs from the full read", text);
    }
    if (!event) seen.damaged.push_back(static_cast<std::int64_t>(seen.events.size() + 1));
    if (event && std::holds_alternative<RemovalEvent>(*event)) {
      ++seen.removals;
      if (std::get<RemovalEvent>(*event).dir == kDir) ++seen.removals_here;
    }
    seen.events.push_back(std::move(event));
  }
  return seen;
}

void CheckHistory(std::string_view journal, const LineByLine& seen, std::size_t block) {
  for (const bool all : {false, true}) {
    std::vector<HistoryEntry> entries;
    HistoryReader reader(kDir, all, [&entries](const HistoryEntry& entry) { entries.push_back(entry); });
    const DamagedLines damaged = testing::FeedFromEnd(reader, journal, block);
    // Of one directory, the lines of others are passed over by their dir alone.
    if (all ? damaged.count != static_cast<std::int64_t>(seen.damaged.size())
            : damaged.count > static_cast<std::int64_t>(seen.damaged.size())) {
      Fail("damaged lines miscounted", journal);
    }
    if (all && !std::equal(damaged.numbers.begin(), damaged.numbers.end(), seen.damaged.rbegin())) {
      Fail("damaged lines misnumbered", journal);
    }
    if (entries.size() != (all ? seen.removals : seen.removals_here)) Fail("removals miscounted", journal);
    const auto output = [&entries](const HistoryFormat& format) {
      std::string text;
      HistoryText writer(format);
      for (const HistoryEntry& entry : entries) writer.Append(text, entry);
      writer.End(text);
      return text;
    };

    HistoryFormat format;
    format.all = all;
    format.json = true;
    const std::string json = output(format);
    std::size_t objects = 0;
    std::size_t lines = 0;
    const char* fault = "";
    if (!ValidJsonArray(json, objects)) Fail("--json is not one JSON array", json);
    if (objects != entries.size()) Fail("--json has not one object a removal", json);
    if (!CheckUtf8Lines(json, false, lines, fault)) Fail(fault, json);
    for (const NameEncoding encoding : {NameEncoding::Utf8Glyphs, NameEncoding::AsciiOnly}) {
      format.json = false;
      format.charset = NameCharset(encoding);
      const std::string text = output(format);
      std::size_t line_ends = 0;
      std::size_t tabs = 0;
      for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '\n') ++line_ends;
        if (c == '\t') ++tabs;
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) Fail("a control character in a line", text);
      }
      if (line_ends != entries.size() || tabs != line_ends * (all ? 5 : 4)) Fail("not a line an entry", text);
    }
  }
}

// The plan writes only where DBList is the removal's file and its record is
// one of the states an undo starts from, and only the removal's bytes.
void CheckPlan(const RemovalEvent& removal, const ListOnDisk& disk, const UndoDecision& decision) {
  const auto* plan = std::get_if<UndoPlan>(&decision);
  if (plan == nullptr) return;
  const std::string line = JournalLine(removal);
  if (plan->make_again) {
    if (disk.exists || !removal.list || plan->list != *removal.list || !removal.only_entry) {
      Fail("made again where it may not be", line);
    }
    return;
  }
  if (plan->made_already) {
    if (!WantsWholeList(removal, RemovalOutcome::CutOff) || disk.bytes != removal.list || !plan->writes.empty()) {
      Fail("taken as made again where it is not", line);
    }
    return;
  }
  if (!disk.exists || disk.dev != removal.dev || disk.ino != removal.ino || !disk.record || !disk.header) {
    Fail("written in place where the file is not the removal's", line);
  }
  // The record the removal or an undo left: not in use, each byte the old
  // one or the removal's (a write torn at a sector boundary among them).
  bool left = *disk.record == removal.before ||
              ((*disk.record)[0] | (*disk.record)[1] | (*disk.record)[2] | (*disk.record)[3]) != 0;
  for (std::size_t i = 0; i < kEntrySize; ++i) {
    left = left && ((*disk.record)[i] == removal.before[i] || (*disk.record)[i] == removal.after[i]);
  }
  if (!left) Fail("written over a record that changed", line);
  const std::int32_t at = removal.record;
  const std::string before(removal.before.begin(), removal.before.end());
  const std::string header(removal.header.begin(), removal.header.end());
  for (const ListWrite& write : plan->writes) {
    const bool ok = (write.record == at && write.offset == 4 && write.bytes == before.substr(4)) ||
                    (write.record == at && write.offset == 0 && write.bytes == before.substr(0, 4)) ||
                    (write.record == 0 && write.offset == 0 && write.bytes == header);
    if (!ok) Fail("a write of other bytes", line);
  }
}

void CheckUndo(std::string_view journal, const LineByLine& seen, std::size_t block, std::uint8_t salt) {
  for (const std::optional<std::int32_t> record : {std::optional<std::int32_t>(), std::optional<std::int32_t>(2)}) {
    UndoChooser chooser(kDir, record);
    const UndoChoice choice = testing::FeedFromEnd(chooser, journal, block);
    if (choice.kind == UndoChoiceKind::Nothing) continue;
    if (choice.line < 1 || static_cast<std::size_t>(choice.line) > seen.events.size()) Fail("no such line", journal);
    const std::optional<JournalEvent>& event = seen.events[seen.events.size() - static_cast<std::size_t>(choice.line)];
    if (choice.kind == UndoChoiceKind::Damaged) {
      if (event) Fail("a whole line taken for a damaged one", journal);
      continue;
    }
    if (!event || !std::holds_alternative<RemovalEvent>(*event))
      Fail("chose a line that is not a whole removal", journal);
    const RemovalEvent& removal = std::get<RemovalEvent>(*event);
    if (removal.dir != kDir || (record && removal.record != *record)) Fail("chose another directory's", journal);
    // Its device and inode may be those an undo of an erase gave the list.
    RemovalEvent as_chosen = removal;
    as_chosen.dev = choice.removal.dev;
    as_chosen.ino = choice.removal.ino;
    if (JournalLine(as_chosen) != JournalLine(choice.removal)) Fail("chose other bytes than its line's", journal);
    if (choice.outcome == RemovalOutcome::Failed || choice.outcome == RemovalOutcome::Undone) {
      Fail("chose a removal that failed or was undone", journal);
    }

    // The disk as the removal left it, and states of it drawn from the input.
    ListOnDisk left;
    left.exists = true;
    left.dev = removal.dev;
    left.ino = removal.ino;
    left.record = removal.after;
    left.header = removal.header;
    std::vector<ListOnDisk> disks = {left, ListOnDisk{}};
    ListOnDisk drawn = left;
    drawn.exists = (salt & 1) != 0;
    drawn.ino += (salt >> 1) & 1;
    for (std::size_t i = 0; i < kEntrySize; ++i) {
      const std::size_t from = (salt + i) % (journal.empty() ? 1 : journal.size());
      if ((salt & 4) != 0 && !journal.empty()) (*drawn.record)[i] = static_cast<std::uint8_t>(journal[from]);
    }
    if ((salt & 8) != 0) drawn.record = removal.before;
    if ((salt & 16) != 0) drawn.record.reset();
    disks.push_back(drawn);
    for (const ListOnDisk& disk : disks) {
      for (const RemovalOutcome outcome : {choice.outcome, RemovalOutcome::Done, RemovalOutcome::Erased}) {
        CheckPlan(removal, disk, DecideUndo(removal, outcome, disk));
      }
    }
  }
}

// Every occurrence of `from` in text replaced by `to`.
std::string Replaced(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What the script mode's file calls wrote, if anything: "" when nothing.
std::string FirstWrite(const testing::FileDouble& files) {
  for (const testing::FileCallRecord& call : files.log()) {
    const bool opens_to_make =
        call.op == testing::FileOp::Open &&
        (call.mode == OpenMode::Create || call.mode == OpenMode::Append || call.mode == OpenMode::CreateNew);
    if (opens_to_make || call.op == testing::FileOp::Write || call.op == testing::FileOp::Append ||
        call.op == testing::FileOp::Link || call.op == testing::FileOp::Rename || call.op == testing::FileOp::Delete ||
        call.op == testing::FileOp::MakeDirectory || call.op == testing::FileOp::SetOwner ||
        call.op == testing::FileOp::SetPermissions) {
      return testing::Describe(call);
    }
  }
  return "";
}

// DBList for the removal the library chooses, drawn by salt: absent, the
// list the removal kept, or its header as the close wrote it or as read and
// its record as the removal left it, half restored, restored or drawn from
// the journal's bytes.
std::optional<Bytes> DrawnList(const UndoChoice& choice, std::string_view journal, std::uint8_t salt) {
  if ((salt & 8) != 0) return std::nullopt;
  const bool chosen = choice.kind == UndoChoiceKind::Chosen;
  const RemovalEvent& removal = choice.removal;
  if (chosen && removal.list && (salt & 16) != 0) return Bytes(removal.list->begin(), removal.list->end());
  const std::size_t record = chosen && removal.record < 64 ? static_cast<std::size_t>(removal.record) : 2;
  Bytes list((record + 1) * kEntrySize, 0);
  if (!chosen) return list;
  EntryBytes header = removal.header;
  if ((salt & 1) != 0) header[14] = 0;
  EntryBytes bytes = removal.after;
  switch ((salt >> 1) & 3) {
    case 0: break;
    case 1: std::copy(removal.before.begin() + 4, removal.before.end(), bytes.begin() + 4); break;
    case 2: bytes = removal.before; break;
    default:
      for (std::size_t i = 0; i < kEntrySize && !journal.empty(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(journal[(salt + i) % journal.size()]);
      }
  }
  std::copy(header.begin(), header.end(), list.begin());
  if (record == static_cast<std::size_t>(removal.record)) {
    std::copy(bytes.begin(), bytes.end(), list.begin() + static_cast<std::ptrdiff_t>(record * kEntrySize));
  }
  return list;
}

// The whole undo of the script mode, as the comment at the top says.
void CheckUndoRun(std::string_view input, std::uint8_t salt) {
  ScratchDir dir;
  const std::string here = std::filesystem::canonical(".").string();
  std::string journal = Replaced(std::string(input), kDir, here);
  UndoChooser first(here, std::nullopt);
  const std::optional<Bytes> list = DrawnList(testing::FeedFromEnd(first, journal, journal.size()), journal, salt);
  ListOnDisk disk;
  if (list) {
    WriteFile("DBList", *list);
    struct stat st {};
    if (::stat("DBList", &st) != 0) Fail("no DBList", "");
    disk.exists = true;
    disk.dev = st.st_dev;
    disk.ino = st.st_ino;
    journal = Replaced(journal, "\"dev\": 2049, \"ino\": 131077",
                       "\"dev\": " + std::to_string(st.st_dev) + ", \"ino\": " + std::to_string(st.st_ino));
  }
  WriteFile("journal", Bytes(journal.begin(), journal.end()));

  // What the library says the run should do.
  UndoChooser chooser(here, std::nullopt);
  const UndoChoice choice = testing::FeedFromEnd(chooser, journal, journal.size());
  std::optional<UndoPlan> plan;
  if (choice.kind == UndoChoiceKind::Chosen) {
    const auto record_at = static_cast<std::size_t>(choice.removal.record) * kEntrySize;
    if (list && list->size() >= kEntrySize) std::copy_n(list->begin(), kEntrySize, disk.header.emplace().begin());
    if (list && list->size() >= record_at + kEntrySize) {
      std::copy_n(list->begin() + static_cast<std::ptrdiff_t>(record_at), kEntrySize, disk.record.emplace().begin());
    }
    if (list && WantsWholeList(choice.removal, choice.outcome)) disk.bytes = std::string(list->begin(), list->end());
    UndoDecision decision = DecideUndo(choice.removal, choice.outcome, disk);
    if (auto* chosen = std::get_if<UndoPlan>(&decision)) plan = std::move(*chosen);
  }

  testing::FileDouble files;
  int status = 0;
  {
    // The run's messages are not the check's.
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
    status = RunScriptMode(ReadCommandLine({"--undo", "--yes"}), NameCharset(NameEncoding::AsciiOnly), files,
                           {"journal", ""});
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  const std::optional<Bytes> after = ReadFile("DBList");
  const std::optional<Bytes> journal_after = ReadFile("journal");
  if (!plan) {
    if (const std::string write = FirstWrite(files); !write.empty()) Fail("wrote where it may not", journal + write);
    if (status == 0) Fail("done where there was nothing to do", journal);
    if (after != list) Fail("DBList changed", journal);
    return;
  }
  if (status != 0) Fail("a plan not carried out", journal);
  Bytes expected = list ? *list : Bytes{};
  if (plan->make_again) expected.assign(plan->list.begin(), plan->list.end());
  for (const ListWrite& write : plan->writes) {
    const auto at = static_cast<std::ptrdiff_t>(write.record) * 15 + static_cast<std::ptrdiff_t>(write.offset);
    std::copy(write.bytes.begin(), write.bytes.end(), expected.begin() + at);
  }
  if (!after || *after != expected) Fail("DBList is not what the plan says", journal);
  const std::string undone = JournalLine(UndoneEvent{choice.removal.id, 0, 0});
  const std::string undo_start = undone.substr(0, undone.find("\"dev\""));
  if (!journal_after || journal_after->size() <= journal.size() ||
      std::string(journal_after->begin() + static_cast<std::ptrdiff_t>(journal.size()), journal_after->end())
              .find(undo_start) == std::string::npos) {
    Fail("no undone line naming the removal", journal);
  }
}

}  // namespace
}  // namespace dbdel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dbdel;
  using namespace dbdel::fuzzing;
  if (size > kMaxJournalBytes) return 0;
  const std::string_view journal(reinterpret_cast<const char*>(data), size);
  const LineByLine seen = ReadEachLine(journal);
  // The whole input as one block, and in blocks of a size the input picks.
  const std::size_t block = 1 + (size == 0 ? 0 : data[size / 2] % 61);
  for (const std::size_t blocks : {std::max<std::size_t>(size, 1), block}) {
    CheckHistory(journal, seen, blocks);
    CheckUndo(journal, seen, blocks, size == 0 ? 0 : data[0]);
  }
  // The DBList drawn by a byte of the input that its line ends do not fix.
  CheckUndoRun(journal, static_cast<std::uint8_t>(size * 37 + (size == 0 ? 0 : data[size / 3])));
  return 0;
}
