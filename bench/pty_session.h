// A program run on a pseudo-terminal of its own, as a user's terminal would
// run it: its output read as it comes, keys written as the terminal sends
// them, and its CPU time read while it runs and from wait4 when it ends.
// Times are in milliseconds from a monotonic clock.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::bench {

struct PtyProgram {
  pid_t pid = -1;
  int master = -1;
  bool ended = false;  // the terminal hung up: the program has gone
  int status = 0;      // from wait4, once waited for
  struct rusage usage {};
  bool waited = false;
};

// Called with each piece of output as it is read.
using OutputSink = std::function<void(std::string_view)>;

// Starts argv on a new terminal of rows x cols, in directory dir (empty: the
// current one), with exactly the environment env ("NAME=value" entries).
PtyProgram StartOnPty(const std::vector<std::string>& argv, int rows, int cols, const std::string& dir,
                      const std::vector<std::string>& env);

// Reads output until none has come for quiet_ms, the program ends, or
// max_ms have passed. Returns the time of the first byte read, or -1.
double ReadUntilQuiet(PtyProgram& program, int quiet_ms, int max_ms, const OutputSink& sink);

// Reads output until the program ends or max_ms have passed. first_output
// gets the time of the first byte read (-1: none); returns the time at which
// the terminal hung up (-1: it did not).
double ReadUntilEnd(PtyProgram& program, int max_ms, const OutputSink& sink, double& first_output);

// Writes bytes to the program's terminal, as typed keys.
void WriteToPty(PtyProgram& program, std::string_view bytes);

// Waits for the program to end (killing it after max_ms) and fills status and usage.
void WaitForEnd(PtyProgram& program, int max_ms);

// CPU time used so far by the running program, in milliseconds.
double ProcessCpuMs(const PtyProgram& program);

// How often the running program has gone to sleep so far (its voluntary
// context switches, from /proc), each one a wake-up to come; -1 where that
// cannot be read.
long ProcessSleeps(const PtyProgram& program);

// CPU time in the usage, in milliseconds.
double UsageCpuMs(const struct rusage& usage);

// The monotonic clock, in milliseconds.
double NowMs();

// The words as the null-ended array of C strings that exec takes; the
// pointers are into the words, which must outlive it.
std::vector<char*> ExecArray(const std::vector<std::string>& words);

}  // namespace dbdel::bench
