// The list load against the physical minimum: LoadList on DBLists of 10^3
// to 10^6 records (all deleted but the last 20), run inside a session of the
// emulated PC on the scripted host, beside a bare loop that reads the same
// file one record per system call (pread) and keeps the entries in use.
// Both report the time per record read ("per_record", in seconds).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "list_image.h"
#include "main/database_entry.h"
#include "main/list_file.h"
#include "main/removal_state.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "records/record_file.h"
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

void SetPerRecord(benchmark::State& state, std::int32_t records) {
  state.counters["per_record"] = benchmark::Counter(static_cast<double>(state.iterations()) * records,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["records"] = records;
}

void BM_LoadList(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  std::filesystem::current_path(ListDir(records));
  testing::ScriptedHost host;
  MachineSession pc(host);
  try {
    InitRecordFiles();
    RecordFile list_file;
    OpenRecordFile(list_file, "DBList", kEntrySize);
    if (!RecordFileOK) {
      state.SkipWithError("DBList did not open");
      return;
    }
    LoadedList loaded;
    for (auto _ : state) {
      loaded = LoadList(list_file, 1);
      benchmark::DoNotOptimize(loaded);
    }
    if (loaded.EntryCount != 20) state.SkipWithError("the load did not find the 20 entries in use");
  } catch (const ProgramEnd&) {
    state.SkipWithError("the program ended during the load");
    return;
  }
  SetPerRecord(state, records);
}

// The least any load can do: one pread per record, the status tested, the
// entries in use kept.
void BM_PreadLoop(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::filesystem::path file = ListDir(records) / "DBList";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open DBList");
    return;
  }
  std::array<std::array<std::uint8_t, kEntrySize>, 20> kept{};
  int count = 0;
  for (auto _ : state) {
    count = 0;
    std::array<std::uint8_t, kEntrySize> buffer{};
    for (std::int32_t r = 1; r <= records; ++r) {
      const off_t at = static_cast<off_t>(r) * kEntrySize;
      if (::pread(fd, buffer.data(), buffer.size(), at) != static_cast<ssize_t>(buffer.size())) break;
      const bool in_use = (buffer[0] | buffer[1] | buffer[2] | buffer[3]) == 0;
      if (in_use && count < 20) kept[static_cast<std::size_t>(count++)] = buffer;
    }
    benchmark::DoNotOptimize(kept);
  }
  ::close(fd);
  if (count != 20) state.SkipWithError("the loop did not find the 20 entries in use");
  SetPerRecord(state, records);
}

BENCHMARK(BM_LoadList)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreadLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dbdel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  dbdel::bench::g_root = pattern;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dbdel::bench::g_root);
  return 0;
}
