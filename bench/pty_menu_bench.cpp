// The terminal harness: runs a menu program on a pseudo-terminal of its own,
// types keys as a terminal sends them, and prints what a user on a slow line
// would feel: the bytes of the first screen and of each key (beside the
// fewest bytes that make the same change), how long Esc takes to be acted
// on, the CPU time from start to exit (wait4), and the CPU used and the
// wake-ups while the program waits for a key.
//
//   pty_menu_bench [options] -- program args...
//     --keys LIST      keys to type, comma-separated: down, up, left, right,
//                      enter, esc, tab, f1, or a single character; NAMExN
//                      repeats (default down x5, up x2, esc)
//     --cursor-keys M  auto (the form the program asked for: ESC O x in
//                      application mode, ESC [ x otherwise), normal, application
//     --rows R --cols C  the terminal's size (25 x 80)
//     --term NAME      TERM (xterm-256color); --locale NAME (C.UTF-8)
//     --dir DIR        the program's working directory
//     --first-quiet MS the first screen is done after MS of silence (300)
//     --quiet MS       a key's output is done after MS of silence (150)
//     --idle S         wait S seconds at the first screen and measure the CPU
//                      and the wake-ups (voluntary context switches)
//     --env NAME=VALUE set a variable of the program's environment (again for more)
//     --dump           write each key's bytes, escaped, to standard error
//     --screen         write the screen after each key to standard error
//     --save PREFIX    write the raw bytes to PREFIX.start, PREFIX.key1, ...
//
// Output: one "name value" line per figure.
#include <sys/wait.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fewest_bytes.h"
#include "pty_session.h"
#include "terminal_model/terminal_model.h"

namespace dbdel::bench {
namespace {

struct Options {
  std::vector<std::string> keys;
  std::string cursor_keys = "auto";
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";
  std::string dir;
  int first_quiet_ms = 300;
  int quiet_ms = 150;
  double idle_s = 0;
  bool dump = false;
  bool screen = false;
  std::string save;
  std::vector<std::string> env;
  std::vector<std::string> argv;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "pty_menu_bench: %s\nusage: pty_menu_bench [options] -- program args...\n", why.c_str());
  std::exit(2);
}

std::vector<std::string> ParseKeys(const std::string& list) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    int times = 1;
    if (const std::size_t x = item.rfind('x');
        x != std::string::npos && x > 0 && x + 1 < item.size() &&
        std::all_of(item.begin() + static_cast<long>(x) + 1, item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      times = std::atoi(item.c_str() + x + 1);
      item.resize(x);
    }
    for (int i = 0; i < times && !item.empty(); ++i) out.push_back(item);
    at = end + 1;
  }
  return out;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  o.keys = ParseKeys("downx5,upx2,esc");
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) Usage(std::string("missing value for ") + name);
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) o.argv.push_back(argv[i]);
      break;
    }
    if (a == "--keys")
      o.keys = ParseKeys(value("--keys"));
    else if (a == "--cursor-keys")
      o.cursor_keys = value("--cursor-keys");
    else if (a == "--rows")
      o.rows = std::atoi(value("--rows").c_str());
    else if (a == "--cols")
      o.cols = std::atoi(value("--cols").c_str());
    else if (a == "--term")
      o.term = value("--term");
    else if (a == "--locale")
      o.locale = value("--locale");
    else if (a == "--dir")
      o.dir = value("--dir");
    else if (a == "--first-quiet")
      o.first_quiet_ms = std::atoi(value("--first-quiet").c_str());
    else if (a == "--quiet")
      o.quiet_ms = std::atoi(value("--quiet").c_str());
    else if (a == "--idle")
      o.idle_s = std::atof(value("--idle").c_str());
    else if (a == "--dump")
      o.dump = true;
    else if (a == "--screen")
      o.screen = true;
    else if (a == "--save")
      o.save = value("--save");
    else if (a == "--env")
      o.env.push_back(value("--env"));
    else
      Usage("unknown option " + a);
  }
  if (o.argv.empty()) Usage("no program given");
  // The program runs in --dir: a relative path to it is taken from here.
  if (o.argv[0].find('/') != std::string::npos) {
    if (char* full = ::realpath(o.argv[0].c_str(), nullptr)) {
      o.argv[0] = full;
      std::free(full);
    }
  }
  if (o.cursor_keys != "auto" && o.cursor_keys != "normal" && o.cursor_keys != "application") {
    Usage("--cursor-keys takes auto, normal or application");
  }
  return o;
}

// The bytes a terminal sends for a key; application mode changes the
// cursor keys from ESC [ x to ESC O x.
std::string KeyBytes(const std::string& key, bool application) {
  static const std::map<std::string, char> kCursor = {{"up", 'A'}, {"down", 'B'}, {"right", 'C'}, {"left", 'D'}};
  if (auto it = kCursor.find(key); it != kCursor.end()) {
    return std::string("\x1b") + (application ? 'O' : '[') + it->second;
  }
  if (key == "esc") return "\x1b";
  if (key == "enter") return "\r";
  if (key == "tab") return "\t";
  if (key == "f1") return "\x1bOP";
  if (key.size() == 1) return key;
  Usage("unknown key " + key);
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char b[8];
    if (c == 0x1b)
      out += "\\e";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c >= 0x7F) {
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void DumpScreen(const terminal_model::Screen& s, const char* what) {
  std::fprintf(stderr, "--- screen after %s (cursor %d,%d %s)\n", what, s.row + 1, s.col + 1,
               s.cursor_visible ? "visible" : "hidden");
  for (int r = 0; r < s.rows; ++r) std::fprintf(stderr, "|%s|\n", terminal_model::TextAt(s, r, 0, s.cols).c_str());
}

void Save(const Options& o, const std::string& what, const std::string& bytes) {
  if (o.save.empty()) return;
  if (std::FILE* f = std::fopen((o.save + "." + what).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

void Print(const std::string& name, double value) {
  if (value == static_cast<long long>(value)) {
    std::printf("%s %lld\n", name.c_str(), static_cast<long long>(value));
  } else {
    std::printf("%s %.3f\n", name.c_str(), value);
  }
}

// The program on its terminal, and what it has shown: the model of the
// screen and the output since the last key.
struct Session {
  terminal_model::Screen screen;
  std::string output;
  PtyProgram program;

  // Takes output as it is read: into the model, whose replies (cursor
  // position reports) go back to the program.
  OutputSink Sink() {
    return [this](std::string_view bytes) {
      output.append(bytes);
      terminal_model::Feed(screen, bytes);
      if (!screen.replies.empty()) {
        WriteToPty(program, screen.replies);
        screen.replies.clear();
      }
    };
  }
};

// Starts the program and reads its first screen; prints its figures.
void FirstScreen(const Options& o, Session& session, double start) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "TERM=" + o.term, "LANG=" + o.locale,
                                  "LC_ALL=" + o.locale};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  env.insert(env.end(), o.env.begin(), o.env.end());
  session.program = StartOnPty(o.argv, o.rows, o.cols, o.dir, env);
  const double first_byte = ReadUntilQuiet(session.program, o.first_quiet_ms, 60000, session.Sink());
  std::printf("program %s\n", o.argv[0].c_str());
  Print("first_screen.bytes", static_cast<double>(session.output.size()));
  Print("first_screen.fewest", FewestBytes(terminal_model::MakeScreen(o.rows, o.cols), session.screen));
  Print("first_screen.first_byte_ms", first_byte < 0 ? -1 : first_byte - start);
  if (o.dump) {
    std::fprintf(stderr, "--- first screen (%zu bytes)\n%s\n", session.output.size(), Escaped(session.output).c_str());
  }
  if (o.screen) DumpScreen(session.screen, "start");
  Save(o, "start", session.output);
}

// The CPU the program uses while it waits o.idle_s at its first screen.
void Idle(const Options& o, Session& session) {
  session.output.clear();
  const double cpu0 = ProcessCpuMs(session.program);
  const long sleeps0 = ProcessSleeps(session.program);
  ReadUntilQuiet(session.program, static_cast<int>(o.idle_s * 1000), static_cast<int>(o.idle_s * 1000), session.Sink());
  const double cpu1 = ProcessCpuMs(session.program);
  const long sleeps1 = ProcessSleeps(session.program);
  Print("idle.seconds", o.idle_s);
  Print("idle.cpu_ms", cpu1 - cpu0);
  Print("idle.wakeups", sleeps0 < 0 || sleeps1 < 0 ? -1 : static_cast<double>(sleeps1 - sleeps0));
  Print("idle.bytes", static_cast<double>(session.output.size()));
}

// The bytes of each kind of key, beside the fewest that make its change.
struct KeyFigures {
  std::map<std::string, std::vector<double>> bytes;
  std::map<std::string, std::vector<double>> fewest;
  std::map<std::string, double> worst_ratio;
};

// Types key k and reads what it causes (the last key: until the program
// ends); prints its figures and adds them to figures.
void TypeKey(const Options& o, Session& session, std::size_t k, KeyFigures& figures) {
  const std::string& key = o.keys[k];
  const bool application =
      o.cursor_keys == "application" || (o.cursor_keys == "auto" && session.screen.application_cursor_keys);
  const terminal_model::Screen before = session.screen;
  session.output.clear();
  const bool last = k + 1 == o.keys.size();
  const double sent = NowMs();
  WriteToPty(session.program, KeyBytes(key, application));
  double first_output = -1;
  double hung_up = -1;
  if (last) {
    // The last key should end the program: read until it does.
    hung_up = ReadUntilEnd(session.program, 10000, session.Sink(), first_output);
  } else {
    first_output = ReadUntilQuiet(session.program, o.quiet_ms, 10000, session.Sink());
  }
  const int fewest = FewestBytes(before, session.screen);
  const std::string p = "key." + std::to_string(k + 1);
  const std::string& output = session.output;
  std::printf("%s.name %s\n", p.c_str(), key.c_str());
  Print(p + ".bytes", static_cast<double>(output.size()));
  Print(p + ".fewest", fewest);
  Print(p + ".response_ms", first_output < 0 ? -1 : first_output - sent);
  std::printf("%s.cursor %d,%d\n", p.c_str(), session.screen.row + 1, session.screen.col + 1);
  std::printf("%s.changed %s\n", p.c_str(), ChangedRuns(before, session.screen).c_str());
  if (last) {
    // Acted on: the first byte it caused, or the end of the program.
    double acted = first_output;
    if (acted < 0 || (hung_up >= 0 && hung_up < acted)) acted = hung_up;
    Print(p + ".acted_ms", acted < 0 ? -1 : acted - sent);
    Print(p + ".end_ms", hung_up < 0 ? -1 : hung_up - sent);
    Print("last_key.acted_ms", acted < 0 ? -1 : acted - sent);
  }
  figures.bytes[key].push_back(static_cast<double>(output.size()));
  figures.fewest[key].push_back(fewest);
  if (fewest > 0) {
    figures.worst_ratio[key] = std::max(figures.worst_ratio[key], static_cast<double>(output.size()) / fewest);
  }
  if (o.dump) std::fprintf(stderr, "--- %s (%zu bytes)\n%s\n", p.c_str(), output.size(), Escaped(output).c_str());
  if (o.screen) DumpScreen(session.screen, p.c_str());
  Save(o, "key" + std::to_string(k + 1), output);
}

// Each kind of key's mean and most bytes, its mean fewest and worst ratio.
void PrintKeyFigures(KeyFigures& figures) {
  for (const auto& [key, v] : figures.bytes) {
    double sum = 0;
    double most = 0;
    for (double b : v) {
      sum += b;
      most = std::max(most, b);
    }
    double fewest_sum = 0;
    for (double f : figures.fewest[key]) fewest_sum += f;
    Print(key + ".count", static_cast<double>(v.size()));
    Print(key + ".bytes_mean", sum / static_cast<double>(v.size()));
    Print(key + ".bytes_max", most);
    Print(key + ".fewest_mean", fewest_sum / static_cast<double>(v.size()));
    Print(key + ".worst_ratio", figures.worst_ratio[key]);
  }
}

// The program's CPU, peak memory and how it ended.
void PrintEnd(const PtyProgram& program) {
  Print("cpu_ms", UsageCpuMs(program.usage));
  Print("user_ms", static_cast<double>(program.usage.ru_utime.tv_sec) * 1000 + program.usage.ru_utime.tv_usec / 1000.0);
  Print("system_ms",
        static_cast<double>(program.usage.ru_stime.tv_sec) * 1000 + program.usage.ru_stime.tv_usec / 1000.0);
  Print("maxrss_kb", static_cast<double>(program.usage.ru_maxrss));
  if (WIFEXITED(program.status))
    Print("exit", WEXITSTATUS(program.status));
  else if (WIFSIGNALED(program.status))
    Print("signal", WTERMSIG(program.status));
}

int Run(const Options& o) {
  Session session{terminal_model::MakeScreen(o.rows, o.cols), {}, {}};
  const double start = NowMs();
  FirstScreen(o, session, start);
  if (o.idle_s > 0 && !session.program.ended) Idle(o, session);
  KeyFigures figures;
  for (std::size_t k = 0; k < o.keys.size() && !session.program.ended; ++k) TypeKey(o, session, k, figures);
  if (!session.program.ended) {
    double ignored = 0;
    ReadUntilEnd(session.program, 10000, session.Sink(), ignored);
  }
  WaitForEnd(session.program, 2000);
  Print("elapsed_ms", NowMs() - start);
  PrintKeyFigures(figures);
  PrintEnd(session.program);
  return 0;
}

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) { return dbdel::bench::Run(dbdel::bench::ParseOptions(argc, argv)); }
