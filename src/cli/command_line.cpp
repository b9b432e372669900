// Reading the command line with getopt_long, in order: operands come back
// where they stand (the leading "-" of the option string), so that a usage
// error before --help is seen before it. Options that do not go together
// are judged once the whole line has been read.
#include "cli/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "text/printable_text.h"

namespace dbdel {
namespace {

constexpr const char* kProgramName = "dbdel";

// Codes of the long options without a short form.
enum LongOnly : int {
  kList = 256,
  kJson,
  kRecords,
  kRemove,
  kRemoveRecord,
  kWait,
};

// "-": operands in order, as code 1; no ":" in front, so that getopt_long
// prints its own messages.
constexpr const char* kShortOptions = "-hVynvr";
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"list", no_argument, nullptr, kList},
    {"json", no_argument, nullptr, kJson},
    {"records", no_argument, nullptr, kRecords},
    {"remove", required_argument, nullptr, kRemove},
    {"remove-record", required_argument, nullptr, kRemoveRecord},
    {"yes", no_argument, nullptr, 'y'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"verbose", no_argument, nullptr, 'v'},
    {"wait", required_argument, nullptr, kWait},
    {"restore-screen", no_argument, nullptr, 'r'},
    {nullptr, 0, nullptr, 0},
};

// The option's name as the user knows it, for messages.
std::string OptionName(int code) {
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return "?";
}

// A whole decimal number from low to high, or nothing.
std::optional<long long> WholeNumber(const char* text, long long low, long long high) {
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;  // no sign, no blank
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// The checks that need the whole line: which options go together.
std::string CombinationError(const CommandLine& line, bool list, bool wait_given) {
  const bool removal = line.remove_name || line.remove_record;
  if (list && removal) {
    return std::string("--list does not go with ") + (line.remove_name ? "--remove" : "--remove-record");
  }
  if (line.restore_screen && (list || removal)) {
    return std::string("--restore-screen does not go with ") + (list               ? "--list"
                                                                : line.remove_name ? "--remove"
                                                                                   : "--remove-record");
  }
  if (line.json && line.records) return "--json does not go with --records";
  if (line.json && !list) return "--json needs --list";
  if (line.records && !list) return "--records needs --list";
  if (!removal) {
    if (line.yes) return "--yes needs --remove or --remove-record";
    if (line.dry_run) return "--dry-run needs --remove or --remove-record";
    if (line.verbose) return "--verbose needs --remove or --remove-record";
    if (wait_given) return "--wait needs --remove or --remove-record";
  }
  return {};
}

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
  bool list = false;
  bool wait_given = false;
  std::vector<int> seen;
  auto usage = [&](std::string message) {
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(message);
    return line;
  };

  optind = 0;  // a full reset: the line may be read more than once in a process
  opterr = 1;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    if (code != 1 && code != '?') {
      for (const int earlier : seen) {
        if (earlier == code) return usage("option '" + OptionName(code) + "' given twice");
      }
      seen.push_back(code);
    }
    switch (code) {
      case 1:
        if (line.directory_given) return usage("extra operand '" + PrintableText(optarg) + "'");
        line.directory = optarg;
        line.directory_given = true;
        break;
      case 'h': line.action = CommandLine::Action::Help; return line;
      case 'V': line.action = CommandLine::Action::Version; return line;
      case kList: list = true; break;
      case kJson: line.json = true; break;
      case kRecords: line.records = true; break;
      case kRemove: line.remove_name = std::string(optarg); break;
      case kRemoveRecord: {
        const auto n = WholeNumber(optarg, 1, std::numeric_limits<std::int32_t>::max());
        if (!n) return usage("invalid record number '" + PrintableText(optarg) + "'");
        line.remove_record = static_cast<std::int32_t>(*n);
        break;
      }
      case 'y': line.yes = true; break;
      case 'n': line.dry_run = true; break;
      case 'v': line.verbose = true; break;
      case 'r': line.restore_screen = true; break;
      case kWait: {
        const auto seconds = WholeNumber(optarg, 0, std::numeric_limits<int>::max() / 1000);
        if (!seconds) return usage("invalid number of seconds '" + PrintableText(optarg) + "'");
        line.wait_seconds = static_cast<int>(*seconds);
        wait_given = true;
        break;
      }
      default:  // '?': getopt_long has said what was wrong
        line.action = CommandLine::Action::UsageError;
        return line;
    }
  }
  // After "--" every word is an operand.
  for (int i = optind; i < argc; ++i) {
    const char* word = argv[static_cast<std::size_t>(i)];
    if (line.directory_given) return usage("extra operand '" + PrintableText(word) + "'");
    line.directory = word;
    line.directory_given = true;
  }
  if (std::string error = CombinationError(line, list, wait_given); !error.empty()) return usage(std::move(error));
  if (list) line.action = CommandLine::Action::List;
  if (line.remove_name || line.remove_record) line.action = CommandLine::Action::Remove;
  return line;
}

}  // namespace dbdel
