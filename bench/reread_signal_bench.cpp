// How fast an ending signal ends a removal in the script mode once the
// removal is durable: while the close reads the whole list again before it
// would erase it. The DBList is about 4 GiB, written out (not sparse, whose
// zeros would read as entries in use): a header, record 1 in use, every
// other record deleted. Each run is `program --remove-record 1 --yes DIR`;
// once the program has read more than the whole file (so the second
// reading is under way), SIGTERM is sent and the time to its exit (wait4)
// is taken. Warm runs have the file in the page cache; cold runs have it
// dropped from the cache (posix_fadvise) as soon as the record is written,
// so that the second reading comes from the disk.
//
//   reread_signal_bench [options] -- program
//     --dir DIR       where the DBList is made, and kept for later runs (required)
//     --size BYTES    the DBList's size (4294967296)
//     --runs N        runs of each kind (5)
//
// Output: one "name value" line per figure: for warm and cold runs the
// signal-to-exit times in ms (median, max), the exit statuses seen, and
// whether every run left the record removed and the file not erased; and
// the time of one whole removal of the file without a signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench_options.h"

namespace {

constexpr std::size_t kRecordBytes = 15;
// Record 1 in use, as the runs find it, and the header before it.
constexpr std::array<std::uint8_t, kRecordBytes> kHeader = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0};
constexpr std::array<std::uint8_t, kRecordBytes> kInUse = {0, 0, 0, 0, 4, 'O', 'N', 'L', 'Y', 0, 0, 0, 0, 0, 0};

struct Options {
  std::string dir;
  std::uint64_t size = 4ull << 30;
  int runs = 5;
  std::string program;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "reread_signal_bench: %s\n", why.c_str());
  std::exit(1);
}

Options Parse(int argc, char** argv) {
  Options o;
  o.program = dbdel::bench::ReadOptions(
      argc, argv,
      [&o](const std::string& a, const std::string& v) {
        if (a == "--dir") {
          o.dir = v;
        } else if (a == "--size") {
          o.size = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--runs") {
          o.runs = std::max(1, std::atoi(v.c_str()));
        } else {
          return false;
        }
        return true;
      },
      Fail);
  if (o.dir.empty()) Fail("usage: reread_signal_bench --dir DIR [options] -- program");
  return o;
}

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The list file, made once: every record after the first deleted, its
// status the free chain's end (-1) and its name field zeros.
void MakeList(const std::string& path, std::uint64_t size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) == size) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("cannot make " + path);
  std::vector<std::uint8_t> block(kRecordBytes * 70'000);
  for (std::size_t at = 0; at < block.size(); at += kRecordBytes) std::fill_n(block.begin() + at, 4, 0xFF);
  std::uint64_t written = 0;
  while (written < size) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written));
    if (::pwrite(fd, block.data(), n, static_cast<off_t>(written)) != static_cast<ssize_t>(n)) Fail("short write");
    written += n;
  }
  ::fsync(fd);
  ::close(fd);
}

// Puts the header and record 1 back as a run finds them (the whole file,
// where a run erased it).
void Restore(const std::string& path, std::uint64_t size) {
  MakeList(path, size);
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) Fail("the list is gone: " + path);
  if (::pwrite(fd, kHeader.data(), kRecordBytes, 0) != static_cast<ssize_t>(kRecordBytes) ||
      ::pwrite(fd, kInUse.data(), kRecordBytes, kRecordBytes) != static_cast<ssize_t>(kRecordBytes)) {
    Fail("cannot restore the list");
  }
  ::fsync(fd);
  ::close(fd);
}

void DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void Warm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size()))) {
  }
}

// The bytes the process has read so far (its rchar), or -1.
long long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

bool RecordRemoved(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  std::uint8_t status[4] = {};
  const bool read = ::pread(fd, status, 4, kRecordBytes) == 4;
  ::close(fd);
  return read && (status[0] | status[1] | status[2] | status[3]) != 0;
}

pid_t Start(const Options& o) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(o.program.c_str(), o.program.c_str(), "--remove-record", "1", "--yes", o.dir.c_str(), nullptr);
    ::_exit(127);
  }
  return pid;
}

struct Run {
  double signal_to_exit_ms = 0;
  int status = 0;
  bool removed_not_erased = false;
};

Run OneRun(const Options& o, const std::string& path, bool cold) {
  Restore(path, o.size);
  if (cold) {
    DropFromCache(path);
  } else {
    Warm(path);
  }
  const pid_t pid = Start(o);
  bool dropped = false;
  // The second reading is under way once the program has read more than the whole file.
  for (;;) {
    if (cold && !dropped && RecordRemoved(path)) {
      DropFromCache(path);
      dropped = true;
    }
    const long long read = BytesRead(pid);
    if (read < 0) Fail("the program ended before the signal");
    if (static_cast<std::uint64_t>(read) > o.size + (64u << 20)) break;
    ::usleep(200);
  }
  Run run;
  const double t0 = NowMs();
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.signal_to_exit_ms = NowMs() - t0;
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  run.removed_not_erased = RecordRemoved(path);  // false too where the file is gone
  return run;
}

void Report(const char* kind, std::vector<Run> runs) {
  std::vector<double> ms;
  std::set<int> statuses;
  bool all_kept = true;
  for (const Run& r : runs) {
    ms.push_back(r.signal_to_exit_ms);
    statuses.insert(r.status);
    all_kept = all_kept && r.removed_not_erased;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s.ms_median %.2f\n", kind, ms[ms.size() / 2]);
  std::printf("%s.ms_max %.2f\n", kind, ms.back());
  std::string seen;
  for (int s : statuses) seen += (seen.empty() ? "" : ",") + std::to_string(s);
  std::printf("%s.exit_status %s\n", kind, seen.c_str());
  std::printf("%s.removed_not_erased %s\n", kind, all_kept ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::string path = o.dir + "/DBList";
  MakeList(path, o.size);
  std::vector<Run> warm;
  std::vector<Run> cold;
  for (int r = 0; r < o.runs; ++r) {
    warm.push_back(OneRun(o, path, false));
    cold.push_back(OneRun(o, path, true));
  }
  Report("warm", warm);
  Report("cold", cold);
  // One whole removal without a signal, for reference: it erases the file.
  Restore(path, o.size);
  Warm(path);
  const double t0 = NowMs();
  const pid_t pid = Start(o);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::printf("whole_removal.ms %.0f\n", NowMs() - t0);
  std::printf("whole_removal.erased %s\n", ::access(path.c_str(), F_OK) != 0 ? "yes" : "NO");
  return 0;
}
