// --history of a journal of 10^5 removals, each with its done line, all in
// one directory (so that every one is shown), on the journal library: the
// file read in 64 KiB blocks from its end into HistoryReader and the output
// written an entry at a time, as
// lines (local times as the program gives them) and as
// JSON, beside the same read and nothing else; and the undo's choice over
// the same journal. The file is read once, untimed, before it is timed, so
// all run on a warm page cache. The library's share is what the history
// costs beyond the read.
//
// `journal_history_bench --write-journal PATH DIR [COUNT [EVERY [undone
// [KEPT]]]]` only appends such a journal to PATH, its removals in DIR (COUNT
// of them, one in EVERY in DIR, those undone, each keeping a list of KEPT
// bytes), for bench/run_all.sh and bench/journal_scale.sh to time the whole
// program on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "clock/system_clock.h"
#include "journal/journal_event.h"
#include "journal/journal_history.h"
#include "journal/undo_choice.h"
#include "scratch_dir.h"

namespace dbdel::bench {
namespace {

constexpr int kRemovals = 100'000;
const std::string kDir = "/srv/app/sales data";
std::filesystem::path g_journal;

// How a journal is made: count removals, one in every `every` of them in
// dir and the others in dir + " other"; those in dir undone where `undone`;
// each of an only entry keeping a list of `kept` bytes (erased) where kept
// is not 0.
struct JournalShape {
  int count = kRemovals;
  int every = 1;
  bool undone = false;
  std::size_t kept = 0;
};

// A journal as the program writes it, appended to path: removals a second
// apart by three users, records 1 to 500 in turn, a few names outside ASCII.
bool WriteJournal(const std::filesystem::path& path, const std::string& dir, const JournalShape& shape = {}) {
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) return false;
  const char* users[] = {"alice", "bob", "root"};
  const std::string other = dir + " other";
  const std::string list = shape.kept == 0 ? std::string() : std::string(shape.kept, '\x5A');
  for (int i = 0; i < shape.count; ++i) {
    const bool here = i % shape.every == shape.every - 1;
    RemovalEvent e;
    e.id = MakeEventId(1798175520 + i, 123456789, 40000 + i % 97, static_cast<std::uint64_t>(i % 5));
    e.time = 1798175520 + i;
    e.user = users[i % 3];
    e.dir = here ? dir : other;
    e.dev = 2049;
    e.ino = 131077;
    e.mode = 0644;
    e.record = shape.kept == 0 ? 1 + i % 500 : 1;
    e.header = {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0};
    const std::string name = (i % 10 == 0 ? "V\x8E" : "DB") + std::to_string(i % 100000);
    e.before[4] = static_cast<std::uint8_t>(name.size());
    for (std::size_t k = 0; k < name.size() && k < 10; ++k) e.before[5 + k] = static_cast<std::uint8_t>(name[k]);
    e.after = e.header;
    if (shape.kept != 0) {
      e.only_entry = true;
      e.list = list;
    }
    std::string lines = JournalLine(e) + JournalLine(DoneEvent{e.id, shape.kept != 0});
    if (here && shape.undone) lines += JournalLine(UndoEvent{e.id, e.time, e.user});
    if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) return false;
  }
  return std::fclose(out) == 0;
}

// Hands each 64 KiB block of the file to take, from the end back, while
// take returns true; the bytes read.
template <typename Take>
std::uint64_t ReadBlocks(int fd, Take&& take) {
  static std::array<char, 64 * 1024> buffer;
  std::uint64_t total = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  for (off_t end = st.st_size; end > 0;) {
    const off_t start = end > static_cast<off_t>(buffer.size()) ? end - static_cast<off_t>(buffer.size()) : 0;
    const ssize_t n = ::pread(fd, buffer.data(), static_cast<std::size_t>(end - start), start);
    if (n <= 0) break;
    total += static_cast<std::uint64_t>(n);
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
    end = start;
  }
  return total;
}

// The local time as the program takes it (clock/system_clock.h).
CivilTime LocalCivilTime(std::int64_t seconds) {
  static LocalTimes times;
  const dbdel::LocalTime local = times.At(seconds);
  return {local.year, local.month, local.day, local.hour, local.minute, local.second};
}

void SetFigures(benchmark::State& state, std::uint64_t bytes) {
  state.counters["journal_bytes"] = static_cast<double>(bytes);
  state.counters["per_removal"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRemovals,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The read in 64 KiB blocks, and nothing else.
void BM_ReadJournal(benchmark::State& state) {
  const int fd = ::open(g_journal.c_str(), O_RDONLY | O_CLOEXEC);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = ReadBlocks(fd, [](std::string_view block) {
      benchmark::DoNotOptimize(block.data());
      return true;
    });
  }
  ::close(fd);
  SetFigures(state, bytes);
}

// The read, the history and its output: range(0) 0 lines, 1 JSON.
void BM_History(benchmark::State& state) {
  const int fd = ::open(g_journal.c_str(), O_RDONLY | O_CLOEXEC);
  HistoryFormat format;
  format.json = state.range(0) == 1;
  format.local_time = LocalCivilTime;
  std::uint64_t bytes = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    HistoryText text(format);
    std::string output;
    shown = 0;
    HistoryReader reader(kDir, false, [&](const HistoryEntry& entry) {
      output.clear();
      text.Append(output, entry);
      benchmark::DoNotOptimize(output.data());
      ++shown;
    });
    bytes = ReadBlocks(fd, [&](std::string_view block) {
      reader.Feed(block);
      return true;
    });
    benchmark::DoNotOptimize(reader.Finish().count);
  }
  ::close(fd);
  if (shown != kRemovals) state.SkipWithError("not every removal was shown");
  SetFigures(state, bytes);
}

// The read and the undo's choice of the newest removal over the same journal:
// read from the end, it stops at once.
void BM_UndoChoice(benchmark::State& state) {
  const int fd = ::open(g_journal.c_str(), O_RDONLY | O_CLOEXEC);
  std::uint64_t bytes = 0;
  bool chosen = false;
  for (auto _ : state) {
    UndoChooser chooser(kDir, std::nullopt);
    bytes = ReadBlocks(fd, [&](std::string_view block) { return chooser.Feed(block); });
    chosen = chooser.Finish().kind == UndoChoiceKind::Chosen;
  }
  ::close(fd);
  if (!chosen) state.SkipWithError("no removal was chosen");
  SetFigures(state, bytes);
}

BENCHMARK(BM_ReadJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_History)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoChoice)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  if (argc >= 4 && argc <= 8 && std::string(argv[1]) == "--write-journal") {
    dbdel::bench::JournalShape shape;
    if (argc > 4) shape.count = std::atoi(argv[4]);
    if (argc > 5) shape.every = std::max(1, std::atoi(argv[5]));
    if (argc > 6) shape.undone = std::string(argv[6]) == "undone";
    if (argc > 7) shape.kept = static_cast<std::size_t>(std::atol(argv[7]));
    if (dbdel::bench::WriteJournal(argv[2], argv[3], shape)) return 0;
    std::perror(argv[2]);
    return 1;
  }
  const std::string pattern = dbdel::bench::MakeScratchDir();
  dbdel::bench::g_journal = std::filesystem::path(pattern) / "journal";
  if (!dbdel::bench::WriteJournal(dbdel::bench::g_journal, dbdel::bench::kDir)) {
    std::perror("the journal");
    return 1;
  }
  dbdel::bench::ReadBlocks(::open(dbdel::bench::g_journal.c_str(), O_RDONLY | O_CLOEXEC),
                           [](std::string_view) { return true; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(pattern);
  return 0;
}
