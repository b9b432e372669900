// The terminal harness: runs a menu program on a pseudo-terminal of its own,
// types keys as a terminal sends them, and prints what a user on a slow line
// would feel: the bytes of the first screen and of each key (beside the
// fewest bytes that make the same change), how long Esc takes to be acted
// on, the CPU time from start to exit (wait4), and the CPU used while the
// program waits for a key.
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

int Run(const Options& o) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "TERM=" + o.term, "LANG=" + o.locale,
                                  "LC_ALL=" + o.locale};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);

  terminal_model::Screen screen = terminal_model::MakeScreen(o.rows, o.cols);
  std::string output;  // output since the last key
  PtyProgram program;
  auto sink = [&](std::string_view bytes) {
    output.append(bytes);
    terminal_model::Feed(screen, bytes);
    if (!screen.replies.empty()) {
      WriteToPty(program, screen.replies);
      screen.replies.clear();
    }
  };

  const double start = NowMs();
  program = StartOnPty(o.argv, o.rows, o.cols, o.dir, env);
  const double first_byte = ReadUntilQuiet(program, o.first_quiet_ms, 60000, sink);
  std::printf("program %s\n", o.argv[0].c_str());
  Print("first_screen.bytes", static_cast<double>(output.size()));
  Print("first_screen.fewest", FewestBytes(terminal_model::MakeScreen(o.rows, o.cols), screen));
  Print("first_screen.first_byte_ms", first_byte < 0 ? -1 : first_byte - start);
  if (o.dump) std::fprintf(stderr, "--- first screen (%zu bytes)\n%s\n", output.size(), Escaped(output).c_str());
  if (o.screen) DumpScreen(screen, "start");
  Save(o, "start", output);

  if (o.idle_s > 0 && !program.ended) {
    output.clear();
    const double cpu0 = ProcessCpuMs(program);
    ReadUntilQuiet(program, static_cast<int>(o.idle_s * 1000), static_cast<int>(o.idle_s * 1000), sink);
    const double cpu1 = ProcessCpuMs(program);
    Print("idle.seconds", o.idle_s);
    Print("idle.cpu_ms", cpu1 - cpu0);
    Print("idle.bytes", static_cast<double>(output.size()));
  }

  std::map<std::string, std::vector<double>> bytes_by_key;
  std::map<std::string, std::vector<double>> fewest_by_key;
  std::map<std::string, double> worst_ratio;
  for (std::size_t k = 0; k < o.keys.size() && !program.ended; ++k) {
    const std::string& key = o.keys[k];
    const bool application =
        o.cursor_keys == "application" || (o.cursor_keys == "auto" && screen.application_cursor_keys);
    const terminal_model::Screen before = screen;
    output.clear();
    const bool last = k + 1 == o.keys.size();
    const double sent = NowMs();
    WriteToPty(program, KeyBytes(key, application));
    double first_output = -1;
    double hung_up = -1;
    if (last) {
      // The last key should end the program: read until it does.
      hung_up = ReadUntilEnd(program, 10000, sink, first_output);
    } else {
      first_output = ReadUntilQuiet(program, o.quiet_ms, 10000, sink);
    }
    const int fewest = FewestBytes(before, screen);
    const std::string p = "key." + std::to_string(k + 1);
    std::printf("%s.name %s\n", p.c_str(), key.c_str());
    Print(p + ".bytes", static_cast<double>(output.size()));
    Print(p + ".fewest", fewest);
    Print(p + ".response_ms", first_output < 0 ? -1 : first_output - sent);
    std::printf("%s.cursor %d,%d\n", p.c_str(), screen.row + 1, screen.col + 1);
    std::printf("%s.changed %s\n", p.c_str(), ChangedRuns(before, screen).c_str());
    if (last) {
      // Acted on: the first byte it caused, or the end of the program.
      double acted = first_output;
      if (acted < 0 || (hung_up >= 0 && hung_up < acted)) acted = hung_up;
      Print(p + ".acted_ms", acted < 0 ? -1 : acted - sent);
      Print(p + ".end_ms", hung_up < 0 ? -1 : hung_up - sent);
      Print("last_key.acted_ms", acted < 0 ? -1 : acted - sent);
    }
    bytes_by_key[key].push_back(static_cast<double>(output.size()));
    fewest_by_key[key].push_back(fewest);
    if (fewest > 0) {
      worst_ratio[key] = std::max(worst_ratio[key], static_cast<double>(output.size()) / fewest);
    }
    if (o.dump) std::fprintf(stderr, "--- %s (%zu bytes)\n%s\n", p.c_str(), output.size(), Escaped(output).c_str());
    if (o.screen) DumpScreen(screen, p.c_str());
    Save(o, "key" + std::to_string(k + 1), output);
  }
  if (!program.ended) {
    double ignored = 0;
    ReadUntilEnd(program, 10000, sink, ignored);
  }
  WaitForEnd(program, 2000);
  Print("elapsed_ms", NowMs() - start);
  for (const auto& [key, v] : bytes_by_key) {
    double sum = 0;
    double most = 0;
    for (double b : v) {
      sum += b;
      most = std::max(most, b);
    }
    double fewest_sum = 0;
    for (double f : fewest_by_key[key]) fewest_sum += f;
    Print(key + ".count", static_cast<double>(v.size()));
    Print(key + ".bytes_mean", sum / static_cast<double>(v.size()));
    Print(key + ".bytes_max", most);
    Print(key + ".fewest_mean", fewest_sum / static_cast<double>(v.size()));
    Print(key + ".worst_ratio", worst_ratio[key]);
  }
  Print("cpu_ms", UsageCpuMs(program.usage));
  Print("user_ms", static_cast<double>(program.usage.ru_utime.tv_sec) * 1000 + program.usage.ru_utime.tv_usec / 1000.0);
  Print("system_ms",
        static_cast<double>(program.usage.ru_stime.tv_sec) * 1000 + program.usage.ru_stime.tv_usec / 1000.0);
  Print("maxrss_kb", static_cast<double>(program.usage.ru_maxrss));
  if (WIFEXITED(program.status))
    Print("exit", WEXITSTATUS(program.status));
  else if (WIFSIGNALED(program.status))
    Print("signal", WTERMSIG(program.status));
  return 0;
}

}  // namespace
}  // namespace dbdel::bench

int main(int argc, char** argv) { return dbdel::bench::Run(dbdel::bench::ParseOptions(argc, argv)); }
