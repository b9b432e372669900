// The bytes dbdel sends to its terminal, saved per session, so that two
// builds can be held against each other byte for byte (speed work must not
// change what the terminal is sent):
//
//   screen_bytes --dbdel PROGRAM --work DIR --out DIR [--jobs N]
//   diff -r BEFORE_OUT AFTER_OUT
//
// Every key script runs under every terminal type, locale, terminal size and
// with and without -r, each on a fresh copy of its data set in WORK (the same
// paths on every run, so that both builds see the same directories). OUT gets
// one NAME.bytes file (all the output, start to exit) and one NAME.status
// file (the exit status) per session; the last line on stdout is the number
// of sessions run.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_images/file_images.h"
#include "pty_session.h"

namespace dbdel::bench {
namespace {

namespace fs = std::filesystem;
using file_images::Bytes;

struct Options {
  std::string dbdel;
  std::string work;
  std::string out;
  int jobs = 4;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "screen_bytes: %s\nusage: screen_bytes --dbdel PROGRAM --work DIR --out DIR [--jobs N]\n",
               why.c_str());
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage("missing value for " + arg);
    const std::string value = argv[++i];
    if (arg == "--dbdel") {
      o.dbdel = fs::absolute(value).string();
    } else if (arg == "--work") {
      o.work = fs::absolute(value).string();
    } else if (arg == "--out") {
      o.out = fs::absolute(value).string();
    } else if (arg == "--jobs") {
      o.jobs = std::max(1, std::atoi(value.c_str()));
    } else {
      Usage("unknown option " + arg);
    }
  }
  if (o.dbdel.empty() || o.work.empty() || o.out.empty()) Usage("--dbdel, --work and --out are needed");
  return o;
}

// The data sets: what each session's directory starts with.
enum class Data { kDemo, kMany, kNoControl, kNoList, kOne };

Bytes Control() {
  return file_images::ControlRecord(
      {.foreground = 15, .background = 1, .normal_attr = 0x1F, .entry_attr = 0x70, .alt_attr = 0x1E});
}

void MakeData(Data data, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string list = (dir / "DBList").string();
  const std::string control = (dir / "CONTROL").string();
  bool written = true;
  switch (data) {
    case Data::kDemo:
      written = file_images::WriteBytes(control, Control()) &&
                file_images::WriteBytes(
                    list, file_images::DbListOf({"CUSTOMERS", "INVOICES", "STOCK", "SUPPLIERS", "PAYROLL", "LEDGER"}));
      break;
    case Data::kMany:
      written =
          file_images::WriteBytes(control, Control()) &&
          file_images::WriteBytes(
              list, file_images::DbListOf({"ALPHA",  "BRAVO",   "CHARLIE", "DELTA", "ECHO",   "FOXTROT", "GOLF",
                                           "HOTEL",  "INDIA",   "JULIETT", "KILO",  "LIMA",   "MIKE",    "NOVEMBER",
                                           "OSCAR",  "PAPA",    "QUEBEC",  "ROMEO", "SIERRA", "TANGO",   "UNIFORM",
                                           "VICTOR", "WHISKEY", "XRAY",    "YANKEE"}));
      break;
    case Data::kNoControl:
      written = file_images::WriteBytes(list, file_images::DbListOf({"ONE", "TWO", "THREE"}));
      break;
    case Data::kNoList: written = file_images::WriteBytes(control, Control()); break;
    case Data::kOne:
      written =
          file_images::WriteBytes(control, Control()) && file_images::WriteBytes(list, file_images::DbListOf({"ONLY"}));
      break;
  }
  if (!written) {
    std::fprintf(stderr, "screen_bytes: cannot write the data in %s\n", dir.c_str());
    std::exit(1);
  }
}

// One step of a key script: keys typed, or the terminal resized.
struct Step {
  std::string keys;
  int rows = 0;  // > 0: resize to rows x cols instead
  int cols = 0;
};

Step Keys(std::string keys) { return {std::move(keys)}; }
Step Resize(int rows, int cols) { return {{}, rows, cols}; }

const Step kUp = Keys("\x1b[A");
const Step kDown = Keys("\x1b[B");
const Step kEnter = Keys("\r");
const Step kEsc = Keys("\x1b");
const Step kF1 = Keys("\x1bOP");

struct Script {
  std::string name;
  Data data;
  std::vector<Step> steps;
};

std::vector<Script> Scripts() {
  return {
      {"esc", Data::kDemo, {kEsc}},
      {"f1", Data::kMany, {kF1}},
      {"no", Data::kDemo, {kDown, kDown, kEnter, Keys("n"), kEsc}},
      {"yes", Data::kDemo, {kDown, kUp, kUp, kDown, kDown, kDown, kEnter, Keys("y"), kEsc}},
      {"wander", Data::kMany, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kUp, kUp, kUp, kEnter, kEnter}},
      {"type", Data::kNoControl, {kEsc, kDown, Keys("X"), Keys("Y"), Keys("\x7f"), kEnter, kEsc}},
      {"last", Data::kOne, {kEnter, Keys("y"), kEsc}},
      {"nolist", Data::kNoList, {kEsc}},
      {"resize", Data::kDemo, {Resize(30, 100), kDown, Resize(20, 79), Resize(25, 80), kUp, kEsc}},
  };
}

struct Session {
  std::string name;
  const Script* script;
  std::string term;
  std::string locale;
  int rows;
  int cols;
  bool restore;
};

std::vector<Session> Sessions(const std::vector<Script>& scripts) {
  const char* const terms[] = {"xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"};
  const char* const locales[] = {"C.UTF-8", "C"};
  const int sizes[][2] = {{25, 80}, {30, 100}, {24, 80}};
  std::vector<Session> sessions;
  for (const Script& script : scripts)
    for (const char* term : terms)
      for (const char* locale : locales)
        for (const auto& size : sizes)
          for (const bool restore : {false, true}) {
            const std::string name = script.name + "." + term + "." + locale + "." + std::to_string(size[1]) + "x" +
                                     std::to_string(size[0]) + (restore ? ".r" : "");
            sessions.push_back({name, &script, term, locale, size[0], size[1], restore});
          }
  return sessions;
}

// Long enough for a lone Esc to be told from a key's sequence (25 ms).
constexpr int kQuietMs = 80;
constexpr int kMaxMs = 5000;

void RunSession(const Options& o, const Session& s) {
  const fs::path dir = fs::path(o.work) / s.name;
  MakeData(s.script->data, dir / "data");
  std::vector<std::string> argv = {o.dbdel};
  if (s.restore) argv.push_back("-r");
  const std::vector<std::string> env = {"TERM=" + s.term, "LANG=" + s.locale, "LC_ALL=" + s.locale,
                                        "HOME=" + dir.string(), "DBDEL_JOURNAL=" + (dir / "journal").string()};
  std::string bytes;
  const OutputSink sink = [&bytes](std::string_view piece) { bytes.append(piece); };
  PtyProgram program = StartOnPty(argv, s.rows, s.cols, (dir / "data").string(), env);
  // No key goes before the first screen: the terminal is raw by then.
  const double start = NowMs();
  while (bytes.empty() && !program.ended && NowMs() - start < kMaxMs) ReadUntilQuiet(program, kQuietMs, kMaxMs, sink);
  ReadUntilQuiet(program, kQuietMs, kMaxMs, sink);
  for (const Step& step : s.script->steps) {
    if (program.ended) break;
    if (step.rows > 0) {
      struct winsize size {};
      size.ws_row = static_cast<unsigned short>(step.rows);
      size.ws_col = static_cast<unsigned short>(step.cols);
      ::ioctl(program.master, TIOCSWINSZ, &size);
    } else {
      WriteToPty(program, step.keys);
    }
    ReadUntilQuiet(program, kQuietMs, kMaxMs, sink);
  }
  double first = 0;
  if (ReadUntilEnd(program, kMaxMs, sink, first) < 0) ::kill(program.pid, SIGTERM);
  WaitForEnd(program, kMaxMs);
  std::ofstream(fs::path(o.out) / (s.name + ".bytes"), std::ios::binary) << bytes;
  std::ofstream(fs::path(o.out) / (s.name + ".status")) << program.status << "\n";
}

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) {
  using namespace dbdel::bench;
  const Options o = ParseOptions(argc, argv);
  const std::vector<Script> scripts = Scripts();
  const std::vector<Session> sessions = Sessions(scripts);
  fs::remove_all(o.work);
  fs::remove_all(o.out);
  fs::create_directories(o.work);
  fs::create_directories(o.out);
  // Each worker takes every jobs-th session.
  std::vector<pid_t> workers;
  for (int w = 0; w < o.jobs; ++w) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("screen_bytes: fork");
      return 1;
    }
    if (pid == 0) {
      for (std::size_t i = static_cast<std::size_t>(w); i < sessions.size(); i += static_cast<std::size_t>(o.jobs))
        RunSession(o, sessions[i]);
      std::fflush(nullptr);
      ::_exit(0);
    }
    workers.push_back(pid);
  }
  bool failed = false;
  for (const pid_t pid : workers) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  if (failed) {
    std::fprintf(stderr, "screen_bytes: a worker failed\n");
    return 1;
  }
  std::printf("sessions %zu\n", sessions.size());
  return 0;
}
