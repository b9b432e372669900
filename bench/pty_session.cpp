// The pseudo-terminal side of the benchmarks: forkpty, a poll loop over the
// master side, and the CPU clocks of the child.
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace dbdel::bench {
namespace {

// Reads what is there; false when the terminal hung up.
bool ReadAvailable(PtyProgram& p, const OutputSink& sink, bool& got) {
  char buffer[65536];
  got = false;
  // Drains the terminal until read would block. This relies on the O_NONBLOCK that StartOnPty sets
  // on the master: on a blocking descriptor the loop would hang here once the output ran out, and
  // the callers' time limits would not hold.
  for (;;) {
    const ssize_t n = ::read(p.master, buffer, sizeof buffer);
    if (n > 0) {
      got = true;
      sink(std::string_view(buffer, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // A read of 0 bytes or any other error also lands here. Setting ended is what stops the loops
    // of ReadUntilQuiet and ReadUntilEnd, now and on later calls.
    p.ended = true;  // EIO: every slave side is closed
    return false;
  }
}

// Waits up to ms for output; true when there is something to read.
bool PollInput(const PtyProgram& p, double ms) {
  if (ms < 0) ms = 0;
  struct pollfd fd {
    p.master, POLLIN, 0
  };
  // poll takes whole milliseconds, so a fraction is rounded up: 0.2 becomes 1. Cut to 0, it would
  // make the callers spin until their deadline.
  const int r = ::poll(&fd, 1, static_cast<int>(ms + 0.999));
  // A hangup also counts as something to read, since poll reports it unasked; the read that
  // follows then finds the end. A timeout or an interrupted poll gives false, and the callers work
  // out their remaining time again.
  return r > 0;
}

}  // namespace

double NowMs() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<char*> ExecArray(const std::vector<std::string>& words) {
  std::vector<char*> array;
  array.reserve(words.size() + 1);
  for (const std::string& w : words) array.push_back(const_cast<char*>(w.c_str()));
  array.push_back(nullptr);
  return array;
}

PtyProgram StartOnPty(const std::vector<std::string>& argv, int rows, int cols, const std::string& dir,
                      const std::vector<std::string>& env) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  // Everything the child needs is made before the fork.
  std::vector<char*> args = ExecArray(argv);
  std::vector<char*> envp = ExecArray(env);

  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  PtyProgram p;
  p.pid = ::forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid < 0) throw std::runtime_error("forkpty failed");
  if (p.pid == 0) {
    // The child leaves with _exit so that stdio buffers copied from the parent are not flushed
    // twice. Status 126 means the directory could not be entered, 127 that the program could not
    // be started.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
  return p;
}

double ReadUntilQuiet(PtyProgram& p, int quiet_ms, int max_ms, const OutputSink& sink) {
  const double start = NowMs();
  double last = start;
  double first = -1;
  while (!p.ended) {
    const double now = NowMs();
    if (now - start >= max_ms) break;
    // The nearer of two deadlines. With quiet_ms 150, last output at 1000 and now 1100, 50 ms
    // remain unless max_ms runs out sooner. As last begins at start, a program that stays silent
    // is given up after quiet_ms, with -1.
    const double wait = std::min(last + quiet_ms - now, start + max_ms - now);
    if (wait <= 0) break;
    if (!PollInput(p, wait)) continue;
    bool got = false;
    ReadAvailable(p, sink, got);
    if (got) {
      last = NowMs();
      if (first < 0) first = last;
    }
  }
  return first;
}

double ReadUntilEnd(PtyProgram& p, int max_ms, const OutputSink& sink, double& first_output) {
  const double start = NowMs();
  first_output = -1;
  while (!p.ended) {
    const double left = start + max_ms - NowMs();
    if (left <= 0) return -1;
    if (!PollInput(p, left)) continue;
    bool got = false;
    const bool open = ReadAvailable(p, sink, got);
    // Comes before the hangup test because one call can both deliver the last output and find the
    // end.
    if (got && first_output < 0) first_output = NowMs();
    if (!open) return NowMs();
  }
  return NowMs();
}

void WriteToPty(PtyProgram& p, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(p.master, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      PollInput(p, 1);
      continue;
    }
    if (n <= 0) return;
    // A write may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WaitForEnd(PtyProgram& p, int max_ms) {
  if (p.waited) return;
  const double deadline = NowMs() + max_ms;
  for (;;) {
    // With WNOHANG, wait4 returns 0 while the child still runs, so the loop sleeps 1 ms and asks
    // again until the deadline.
    const pid_t r = ::wait4(p.pid, &p.status, WNOHANG, &p.usage);
    if (r == p.pid) break;
    if (r < 0 && errno != EINTR) break;
    if (NowMs() > deadline) {
      ::kill(p.pid, SIGKILL);
      ::wait4(p.pid, &p.status, 0, &p.usage);
      break;
    }
    ::usleep(1000);
  }
  p.waited = true;
  ::close(p.master);
  p.master = -1;
}

double ProcessCpuMs(const PtyProgram& p) {
  clockid_t clock{};
  // Fails once the child has been reaped, so this has to be called before WaitForEnd.
  if (::clock_getcpuclockid(p.pid, &clock) != 0) return -1;
  struct timespec t {};
  if (::clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long ProcessSleeps(const PtyProgram& p) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(p.pid) + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  long count = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &count) == 1) break;
  }
  std::fclose(status);
  return count;
}

double UsageCpuMs(const struct rusage& u) {
  auto ms = [](const struct timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

}  // namespace dbdel::bench
