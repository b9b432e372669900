// How fast an ending signal ends the program while it loads a huge DBList:
// a sparse file of about 5 GB (a header, then zeros), so the load has
// hundreds of millions of records to go through. The program runs on a
// pseudo-terminal of its own; after a delay the signal is sent, and the
// time from the signal to the program's exit (wait4) is taken. The output
// drained meanwhile lets the program give the terminal back without
// blocking.
//
//   signal_response_bench [options] -- program
//     --size BYTES     the DBList's size (5000000000)
//     --delay MS       from the start to the signal (500)
//     --runs N         runs, each on a fresh start (5)
//     --signal NAME    TERM, INT or HUP (TERM)
//     --max-seconds S  a run not ended S seconds after the signal is killed
//                      and counted as S (300)
//
// Output: one "name value" line per figure: the signal-to-exit times in ms
// (median, max), the exit statuses seen, whether DBList kept its size,
// header and allocated blocks (nothing written), and, from one more run
// without a signal, how long the load takes (the program writes nothing to
// the terminal before the list is loaded), so that the signal is known to
// have come during it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench_options.h"
#include "list_image.h"
#include "pty_session.h"
#include "scratch_dir.h"

namespace dbdel::bench {
namespace {

constexpr std::size_t kRecordBytes = 15;  // a DBList record, its header too

struct Options {
  std::uint64_t size = 5'000'000'000;
  int delay_ms = 500;
  int runs = 5;
  int signal = SIGTERM;
  std::string signal_name = "TERM";
  int max_seconds = 300;
  std::string program;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "signal_response_bench: %s\nusage: signal_response_bench [options] -- program\n", why.c_str());
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  const std::string program = ReadOptions(
      argc, argv,
      [&o](const std::string& a, const std::string& v) {
        if (a == "--size") {
          o.size = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--delay") {
          o.delay_ms = std::atoi(v.c_str());
        } else if (a == "--runs") {
          o.runs = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--max-seconds") {
          o.max_seconds = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--signal") {
          o.signal_name = v;
          o.signal = v == "TERM" ? SIGTERM : v == "INT" ? SIGINT : v == "HUP" ? SIGHUP : 0;
          if (o.signal == 0) Usage("unknown signal " + v);
        } else {
          return false;
        }
        return true;
      },
      Usage);
  // The program starts in the list's directory.
  o.program = std::filesystem::absolute(program).string();
  if (o.size < 21 * kRecordBytes) Usage("--size is too small");
  return o;
}

// What "nothing written" can be told by on a sparse file of this size.
struct FileState {
  std::uint64_t size = 0;
  std::uint64_t blocks = 0;
  std::array<std::uint8_t, kRecordBytes> header{};
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return state;
  state.size = static_cast<std::uint64_t>(st.st_size);
  state.blocks = static_cast<std::uint64_t>(st.st_blocks);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (::pread(fd, state.header.data(), state.header.size(), 0) != static_cast<ssize_t>(state.header.size())) {
      state.header = {};
    }
    ::close(fd);
  }
  return state;
}

// DBList: the menu's 20 entries, then zeros up to size bytes (records that
// read as entries in use with an empty name), none of them on disk.
bool MakeSparseList(const std::string& path, std::uint64_t size) {
  if (!WriteListFile(path, 20)) return false;
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
}

// One run: start, wait, signal, time the exit. Returns the milliseconds
// from the signal to the exit; status gets the exit status (or 128 + the
// killing signal).
double OneRun(const Options& o, const std::string& dir, int& status) {
  const std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=/", "PATH=/usr/bin:/bin"};
  PtyProgram program = StartOnPty({o.program}, 25, 80, dir, env);
  const OutputSink drain = [](std::string_view) {};
  ReadUntilQuiet(program, o.delay_ms, o.delay_ms, drain);
  const double sent = NowMs();
  ::kill(program.pid, o.signal);
  const double deadline = sent + o.max_seconds * 1000.0;
  double ended = -1;
  for (;;) {
    const pid_t r = ::wait4(program.pid, &program.status, WNOHANG, &program.usage);
    if (r == program.pid) {
      ended = NowMs();
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (NowMs() > deadline) {
      ::kill(program.pid, SIGKILL);
      ::wait4(program.pid, &program.status, 0, &program.usage);
      ended = deadline;
      break;
    }
    ReadUntilQuiet(program, 1, 1, drain);
  }
  program.waited = true;
  ::close(program.master);
  status = WIFEXITED(program.status) ? WEXITSTATUS(program.status) : 128 + WTERMSIG(program.status);
  return ended < 0 ? -1 : ended - sent;
}

// A run without a signal: the milliseconds from the start to the first
// output, the screen after the load; -1 when none came in max_ms.
double LoadMs(const Options& o, const std::string& dir) {
  const std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=/", "PATH=/usr/bin:/bin"};
  const double start = NowMs();
  PtyProgram program = StartOnPty({o.program}, 25, 80, dir, env);
  double first = -1;
  while (first < 0 && !program.ended && NowMs() - start < o.max_seconds * 1000.0) {
    first = ReadUntilQuiet(program, 100, 100, [](std::string_view) {});
  }
  ::kill(program.pid, SIGTERM);
  WaitForEnd(program, 10000);
  return first < 0 ? -1 : first - start;
}

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  using namespace dbdel::bench;
  const Options o = Parse(argc, argv);
  const std::string dir = MakeScratchDir("dbdel-signal");
  const std::string list = dir + "/DBList";
  if (!MakeSparseList(list, o.size) || !WriteControlFile(dir + "/CONTROL")) {
    std::fprintf(stderr, "signal_response_bench: cannot write the files in %s\n", dir.c_str());
    std::filesystem::remove_all(dir);
    return 1;
  }
  const FileState before = StateOf(list);
  std::vector<double> times;
  std::set<int> statuses;
  bool unchanged = true;
  for (int run = 0; run < o.runs; ++run) {
    int status = 0;
    times.push_back(OneRun(o, dir, status));
    if (status == 126 || status == 127) {
      std::fprintf(stderr, "signal_response_bench: cannot run %s\n", o.program.c_str());
      std::filesystem::remove_all(dir);
      return 1;
    }
    statuses.insert(status);
    unchanged = unchanged && StateOf(list) == before;
  }
  const double load_ms = LoadMs(o, dir);
  unchanged = unchanged && StateOf(list) == before;
  std::filesystem::remove_all(dir);

  std::sort(times.begin(), times.end());
  const double median =
      times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("dblist.bytes %llu\n", static_cast<unsigned long long>(o.size));
  std::printf("signal %s\n", o.signal_name.c_str());
  std::printf("runs %d\n", o.runs);
  std::printf("signal_to_exit.ms_median %.1f\n", median);
  std::printf("signal_to_exit.ms_max %.1f\n", times.back());
  std::string seen;
  for (const int s : statuses) seen += (seen.empty() ? "" : ",") + std::to_string(s);
  std::printf("exit_status %s\n", seen.c_str());
  std::printf("dblist_unchanged %s\n", unchanged ? "yes" : "no");
  std::printf("load.ms %.1f\n", load_ms);
  std::printf("signal_during_load %s\n", load_ms < 0 || load_ms > o.delay_ms ? "yes" : "no");
  return 0;
}
