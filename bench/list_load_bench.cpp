// The list load against what reading the file costs: LoadList on DBLists of
// 10^3 to 10^7 records (all deleted but the last 20), run inside a session of
// the emulated PC on the scripted host, beside a plain sequential read of the
// same file in 64 KiB blocks. Each file is read once, untimed, before it is
// timed, so both run on a warm page cache. Both report the time per record
// ("per_record", in seconds).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dblist/database_entry.h"
#include "dblist/list_core.h"
#include "hosts/posix_files/posix_file_system.h"
#include "list_image.h"
#include "main/list_file.h"
#include "main/removal_state.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "scratch_dir.h"
#include "support/scripted_host.h"

namespace dbdel::bench {
namespace {

std::filesystem::path g_root;  // one directory per size below it

// The directory holding the DBList of records records, made on first use.
std::filesystem::path ListDir(std::int32_t records) {
  const std::filesystem::path dir = g_root / std::to_string(records);
  if (!std::filesystem::exists(dir / "DBList")) {
    std::filesystem::create_directories(dir);
    if (!WriteListFile((dir / "DBList").string(), records)) {
      std::fprintf(stderr, "cannot write %s\n", (dir / "DBList").c_str());
      std::exit(1);
    }
  }
  return dir;
}

// Reads the file once, untimed, so that the timed runs find its pages cached.
void Warm(const std::filesystem::path& file) {
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    static char block[64 * 1024];
    while (std::fread(block, 1, sizeof block, f) == sizeof block) {
    }
    std::fclose(f);
  }
}

void SetPerRecord(benchmark::State& state, std::int32_t records) {
  state.counters["per_record"] = benchmark::Counter(static_cast<double>(state.iterations()) * records,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["records"] = records;
}

void BM_LoadList(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  std::filesystem::current_path(ListDir(records));
  Warm("DBList");
  testing::ScriptedHost host;
  PosixFileSystem files;  // the program's own, as the load runs in it
  MachineSession pc(host, files);
  try {
    DbList list;
    if (InitRecordFiles() || OpenDbList(list).outcome != ListOutcome::Succeeded) {
      state.SkipWithError("DBList did not open");
      return;
    }
    LoadedList loaded;
    for (auto _ : state) {
      loaded = LoadList(list, 1);
      benchmark::DoNotOptimize(loaded);
    }
    if (loaded.EntryCount != 20) state.SkipWithError("the load did not find the 20 entries in use");
  } catch (const ProgramEnd&) {
    state.SkipWithError("the program ended during the load");
    return;
  }
  SetPerRecord(state, records);
}

// Reading the whole file from start to end in 64 KiB blocks, and nothing else.
void BM_SequentialRead(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::filesystem::path file = ListDir(records) / "DBList";
  Warm(file);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open DBList");
    return;
  }
  static std::array<std::uint8_t, 64 * 1024> buffer;
  std::uint64_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
      if (n <= 0) break;
      at += n;
      total += static_cast<std::uint64_t>(n);
    }
    benchmark::DoNotOptimize(buffer);
  }
  ::close(fd);
  if (total != (static_cast<std::uint64_t>(records) + 1) * kEntrySize) {
    state.SkipWithError("the read did not reach the end of the file");
  }
  SetPerRecord(state, records);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const std::int32_t records : {1'000, 10'000, 100'000, 1'000'000, 10'000'000}) b->Arg(records);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadList)->Apply(Sizes);
BENCHMARK(BM_SequentialRead)->Apply(Sizes);

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  dbdel::bench::g_root = dbdel::bench::MakeScratchDir();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dbdel::bench::g_root);
  return 0;
}
