// The start-up benchmark: the floor program, dbdel up to its first screen
// and then Esc, dbdel --list, and dbdel --list --codepage 852 (a glyph
// table made with iconv), run in turns on one pseudo-terminal of 25 x 80,
// each round in another order. Each run's CPU time (user and system, from
// wait4) is divided by the floor's of the same round, and the code page's
// --list by the plain --list's; the medians of those ratios are the
// figures, beside each program's median CPU and page faults.
//
//   startup_bench --floor PROGRAM --dbdel PROGRAM --dir DIR [--rounds N]
//
// DIR holds the databases both runs of dbdel work on. Output: one
// "name value" line per figure; every run's figures with --runs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pty_session.h"

namespace dbdel::bench {
namespace {

struct Options {
  std::string floor;
  std::string dbdel;
  std::string dir;
  int rounds = 21;
  bool runs = false;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(
      stderr,
      "startup_bench: %s\nusage: startup_bench --floor PROGRAM --dbdel PROGRAM --dir DIR [--rounds N] [--runs]\n",
      why.c_str());
  std::exit(2);
}

std::string FullPath(const std::string& path) {
  char* full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) Usage("cannot find " + path);
  std::string out = full;
  std::free(full);
  return out;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage("missing value for " + a);
      return argv[++i];
    };
    if (a == "--floor")
      o.floor = FullPath(value());
    else if (a == "--dbdel")
      o.dbdel = FullPath(value());
    else if (a == "--dir")
      o.dir = FullPath(value());
    else if (a == "--rounds")
      o.rounds = std::atoi(value().c_str());
    else if (a == "--runs")
      o.runs = true;
    else
      Usage("unknown option " + a);
  }
  if (o.floor.empty() || o.dbdel.empty() || o.dir.empty()) Usage("--floor, --dbdel and --dir are needed");
  if (o.rounds < 1) Usage("--rounds must be at least 1");
  return o;
}

// One pseudo-terminal for every run: the parent keeps the slave side open,
// so that the terminal outlives each program, and puts its modes back
// before each run.
struct Terminal {
  int master = -1;
  int slave = -1;
  termios modes{};
};

Terminal OpenTerminal() {
  Terminal t;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&t.master, &t.slave, nullptr, nullptr, &size) != 0) {
    std::perror("startup_bench: openpty");
    std::exit(1);
  }
  ::tcgetattr(t.slave, &t.modes);
  ::fcntl(t.master, F_SETFL, ::fcntl(t.master, F_GETFL) | O_NONBLOCK);
  return t;
}

// Reads what the program has written; the number of bytes.
std::size_t Drain(const Terminal& t) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(t.master, buffer, sizeof buffer);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;
  }
}

bool WaitForOutput(const Terminal& t, int ms) {
  pollfd fd{t.master, POLLIN, 0};
  return ::poll(&fd, 1, ms) > 0;
}

// What one run does once started: wait for its first screen (the bytes the
// floor writes, or a quiet spell after dbdel's), then type its key; or
// nothing but wait for its end.
enum class Run { kFloor, kScreen, kList, kListCodePage };

struct Measured {
  double cpu_ms = 0;
  long page_faults = 0;
  int status = 0;
};

// Starts argv with the terminal as its controlling terminal and its standard
// streams, in dir; returns its pid.
pid_t Start(const Terminal& t, const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& dir) {
  // Everything the child needs is made before the fork.
  std::vector<char*> args = ExecArray(argv);
  std::vector<char*> envp = ExecArray(env);
  ::tcsetattr(t.slave, TCSANOW, &t.modes);
  Drain(t);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("startup_bench: fork");
    std::exit(1);
  }
  if (pid == 0) {
    ::setsid();
    ::ioctl(t.slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(t.slave, fd);
    ::close(t.master);
    if (t.slave > 2) ::close(t.slave);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Reads the first screen (the floor's 400 bytes, or dbdel's output up to
// 30 ms without more), then types Esc.
void AnswerFirstScreen(const Terminal& t, Run run) {
  const double start = NowMs();
  std::size_t got = 0;
  while (NowMs() - start < 5000) {
    if (!WaitForOutput(t, 30)) {
      if (got > 0 && run == Run::kScreen) break;
      continue;
    }
    got += Drain(t);
    if (run == Run::kFloor && got >= 400) break;
  }
  const char esc = '\x1b';
  if (::write(t.master, &esc, 1) != 1) std::perror("startup_bench: write");
}

// Reads the program's output until it ends (killing it after 10 s); its
// status and CPU.
Measured WaitForExit(const Terminal& t, pid_t pid) {
  Measured m;
  rusage usage{};
  const double deadline = NowMs() + 10000;
  for (;;) {
    Drain(t);
    const pid_t r = ::wait4(pid, &m.status, WNOHANG, &usage);
    if (r == pid) break;
    if (NowMs() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &m.status, 0, &usage);
      break;
    }
    WaitForOutput(t, 1);
  }
  Drain(t);
  m.cpu_ms = UsageCpuMs(usage);
  m.page_faults = usage.ru_minflt + usage.ru_majflt;
  return m;
}

Measured RunOnce(const Terminal& t, const Options& o, Run run, const std::vector<std::string>& env) {
  std::vector<std::string> argv = {run == Run::kFloor ? o.floor : o.dbdel};
  if (run == Run::kList || run == Run::kListCodePage) argv.emplace_back("--list");
  if (run == Run::kListCodePage) argv.insert(argv.end(), {"--codepage", "852"});
  const pid_t pid = Start(t, argv, env, o.dir);
  if (run == Run::kFloor || run == Run::kScreen) AnswerFirstScreen(t, run);
  return WaitForExit(t, pid);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Bench(const Options& o) {
  const std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                        "TERM=xterm-256color",
                                        "LANG=C.UTF-8",
                                        "LC_ALL=C.UTF-8",
                                        "HOME=" + o.dir,
                                        "XDG_STATE_HOME=" + o.dir + "/state",
                                        "DBDEL_JOURNAL=" + o.dir + "/journal"};
  const Terminal t = OpenTerminal();
  constexpr std::array<Run, 4> kRuns = {Run::kFloor, Run::kScreen, Run::kList, Run::kListCodePage};
  constexpr std::array<const char*, 4> kNames = {"floor", "dbdel", "list", "list852"};
  std::array<std::vector<double>, 4> cpu;
  std::array<std::vector<double>, 4> faults;
  std::vector<double> screen_ratio;
  std::vector<double> list_ratio;
  std::vector<double> code_page_ratio;
  bool failed = false;
  for (int r = 0; r < o.rounds; ++r) {
    std::array<double, 4> round{};
    for (std::size_t k = 0; k < kRuns.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % kRuns.size();  // each round starts with another
      const Measured m = RunOnce(t, o, kRuns[i], env);
      if (!WIFEXITED(m.status) || WEXITSTATUS(m.status) != 0) {
        std::fprintf(stderr, "startup_bench: %s ended with status %d\n", kNames[i], m.status);
        failed = true;
      }
      round[i] = m.cpu_ms;
      cpu[i].push_back(m.cpu_ms);
      faults[i].push_back(static_cast<double>(m.page_faults));
    }
    screen_ratio.push_back(round[1] / round[0]);
    list_ratio.push_back(round[2] / round[0]);
    code_page_ratio.push_back(round[3] / round[2]);
    if (o.runs) std::printf("round.%d %.3f %.3f %.3f %.3f\n", r + 1, round[0], round[1], round[2], round[3]);
  }
  std::printf("startup.rounds %d\n", o.rounds);
  for (std::size_t i = 0; i < kRuns.size(); ++i) {
    std::printf("%s.cpu_ms %.3f\n", kNames[i], Median(cpu[i]));
    std::printf("%s.page_faults %.0f\n", kNames[i], Median(faults[i]));
  }
  std::printf("dbdel.ratio %.3f\n", Median(screen_ratio));
  std::printf("list.ratio %.3f\n", Median(list_ratio));
  std::printf("list852.over_list %.3f\n", Median(code_page_ratio));
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) { return dbdel::bench::Bench(dbdel::bench::ParseOptions(argc, argv)); }
