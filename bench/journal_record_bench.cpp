// What the journal adds to one removal, in the process: the removal line
// written (built from the planned removal, appended under the lock, synced)
// and the outcome line after it, as RemovalJournal does them for the list
// core, on the program's own file system, into a journal that already holds
// earlier removals. Three removals: one of several entries, and the only
// entry of a 30-byte list and of a 1 MiB one, whose whole file the line
// keeps. Run it as it is for the figure with this disk's syncs, and with
// bench/no_sync_shim under LD_PRELOAD for what the journal costs beside them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hosts/posix_files/posix_file_system.h"
#include "journal/removal_journal.h"
#include "scratch_dir.h"

namespace dbdel::bench {
namespace {

std::filesystem::path g_dir;

// The removal of record 2 (range 0), or of the only entry of a list of
// range(0) bytes.
PlannedRemoval Planned(std::size_t list_bytes) {
  PlannedRemoval p;
  p.record = 2;
  p.before = {0, 0, 0, 0, 5, 'B', 'R', 'A', 'V', 'O', 0, 0, 0, 0, 0};
  p.after = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0};
  p.header = p.after;
  p.identity = {2049, 131077};
  p.permissions = 0644;
  if (list_bytes > 0) {
    p.only_entry = true;
    p.list = std::string(list_bytes, '\x5A');
  }
  return p;
}

void BM_RecordRemoval(benchmark::State& state) {
  const PlannedRemoval planned = Planned(static_cast<std::size_t>(state.range(0)));
  PosixFileSystem files;
  const JournalPlace place{(g_dir / "state" / "journal").string(), ""};
  for (auto _ : state) {
    RemovalJournal journal(files, place, JournalNeed::Required);
    if (!journal.Removing(planned)) state.SkipWithError(journal.failure().c_str());
    journal.Done(planned.only_entry);
  }
}

BENCHMARK(BM_RecordRemoval)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);
// Each of these lines is 1.4 MB: few of them, so that the journal stays small.
BENCHMARK(BM_RecordRemoval)->Arg(1 << 20)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  const std::string pattern = dbdel::bench::MakeScratchDir();
  dbdel::bench::g_dir = pattern;
  // The journal and its directory made, outside the figures; it is the
  // data directory of the removals too.
  std::filesystem::current_path(pattern);
  dbdel::PosixFileSystem files;
  dbdel::RemovalJournal first(files, {(dbdel::bench::g_dir / "state" / "journal").string(), ""},
                              dbdel::JournalNeed::Required);
  if (!first.Removing(dbdel::bench::Planned(0))) {
    std::fprintf(stderr, "the journal: %s\n", first.failure().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(pattern);
  return 0;
}
