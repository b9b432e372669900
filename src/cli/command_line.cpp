// Reading the command line with getopt_long, in order: operands come back
// where they stand (the leading "-" of the option string), so that a usage
// error before --help is seen before it.
#include "cli/command_line.h"

#include <getopt.h>

namespace dbdel {
namespace {

constexpr const char* kProgramName = "dbdel";
// "-": operands in order, as code 1; no ":" in front, so that getopt_long
// prints its own messages.
constexpr const char* kShortOptions = "-hV";
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long works on a mutable argv; its messages name argv[0].
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.emplace_back(kProgramName);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine line;
  bool have_directory = false;
  auto operand = [&](const char* text) {
    if (have_directory) {
      line.action = CommandLine::Action::UsageError;
      line.error = "extra operand '" + PrintableText(text) + "'";
      return false;
    }
    line.directory = text;
    have_directory = true;
    return true;
  };

  optind = 0;  // a full reset: the line may be read more than once in a process
  opterr = 1;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 1:
        if (!operand(optarg)) return line;
        break;
      case 'h':
        line.action = CommandLine::Action::Help;
        return line;
      case 'V':
        line.action = CommandLine::Action::Version;
        return line;
      default:  // '?': getopt_long has said what was wrong
        line.action = CommandLine::Action::UsageError;
        return line;
    }
  }
  // After "--" every word is an operand.
  for (int i = optind; i < argc; ++i) {
    if (!operand(argv[static_cast<std::size_t>(i)])) return line;
  }
  return line;
}

std::string PrintableText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

}  // namespace dbdel
