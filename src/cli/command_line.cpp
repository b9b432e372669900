// Reading the command line with getopt_long, in order: operands come back
// where they stand (the leading "-" of the option string), so that a usage
// error before --help is seen before it. Options that do not go together
// are judged once the whole line has been read.
#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

#include "text/printable_text.h"

namespace dbdel {
namespace {

constexpr const char* kProgramName = "dbdel";

// Codes of the long options without a short form, above every character.
constexpr int kList = 256;
constexpr int kJson = 257;
constexpr int kRecords = 258;
constexpr int kRemove = 259;
constexpr int kRemoveRecord = 260;
constexpr int kWait = 261;
constexpr int kHistory = 262;
constexpr int kAll = 263;
constexpr int kNoJournal = 264;
constexpr int kUndo = 265;
constexpr int kUndoRecord = 266;
constexpr int kCodePage = 'C';

// "-": operands in order, as code 1; no ":" in front, so that getopt_long
// prints its own messages.
constexpr const char* kShortOptions = "-hVynvrC:";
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
    {"history", no_argument, nullptr, kHistory},
    {"all", no_argument, nullptr, kAll},
    {"no-journal", no_argument, nullptr, kNoJournal},
    {"undo", no_argument, nullptr, kUndo},
    {"undo-record", required_argument, nullptr, kUndoRecord},
    {"codepage", required_argument, nullptr, kCodePage},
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

// What the whole line asks for, besides its options' values.
struct Asked {
  bool list = false;
  bool history = false;
  bool wait_given = false;
};

// The options an undo does not go with; the first given of them, else nullptr.
const char* NotWithUndo(const CommandLine& line, const Asked& asked) {
  if (line.undo && line.undo_record) return "--undo-record";
  if (asked.list) return "--list";
  if (line.remove_name) return "--remove";
  if (line.remove_record) return "--remove-record";
  if (asked.history) return "--history";
  if (line.all) return "--all";
  if (line.no_journal) return "--no-journal";
  return nullptr;
}

// The checks that need the whole line: which options go together.
std::string CombinationError(const CommandLine& line, const Asked& asked) {
  const bool removal = line.remove_name || line.remove_record;
  const char* removal_option = line.remove_name ? "--remove" : "--remove-record";
  const bool undo = line.undo || line.undo_record;
  // -r is the screen's: every mode without one refuses it, in one wording.
  if (line.restore_screen && (asked.list || asked.history || removal || undo)) {
    return std::string("--restore-screen does not go with ") + (asked.list      ? "--list"
                                                                : asked.history ? "--history"
                                                                : removal       ? removal_option
                                                                : line.undo     ? "--undo"
                                                                                : "--undo-record");
  }
  if (undo) {
    if (const char* other = NotWithUndo(line, asked)) {
      return std::string(line.undo ? "--undo" : "--undo-record") + " does not go with " + other;
    }
  }
  if (asked.list && removal) return std::string("--list does not go with ") + removal_option;
  if (asked.history && asked.list) return "--history does not go with --list";
  if (asked.history && removal) return std::string("--history does not go with ") + removal_option;
  if (line.json && line.records) return "--json does not go with --records";
  if (line.json && !asked.list && !asked.history) return "--json needs --list or --history";
  if (line.records && !asked.list) return "--records needs --list";
  if (line.all && !asked.history) return "--all needs --history";
  if (line.all && line.directory_given) return "--all does not go with DIR";
  if (line.no_journal && (asked.list || asked.history)) {
    return std::string("--no-journal does not go with ") + (asked.list ? "--list" : "--history");
  }
  if (!removal && !undo) {
    if (line.yes) return "--yes needs --remove, --remove-record, --undo or --undo-record";
    if (line.dry_run) return "--dry-run needs --remove, --remove-record, --undo or --undo-record";
    if (line.verbose) return "--verbose needs --remove, --remove-record, --undo or --undo-record";
    if (asked.wait_given) return "--wait needs --remove, --remove-record, --undo or --undo-record";
  }
  return {};
}

// The words getopt_long reads, as a mutable argv: the program's name (its
// messages name argv[0]), then the arguments.
class ArgumentVector {
 public:
  explicit ArgumentVector(const std::vector<std::string>& arguments) {
    words_.reserve(arguments.size() + 1);
    words_.emplace_back(kProgramName);
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// The line as read so far, with what only the reading needs.
struct Reading {
  CommandLine line;
  Asked asked;
  std::vector<int> seen;  // the options given, to refuse one given twice
};

// Ends the reading with a usage error of our own; false, for the caller to stop.
bool Refuse(Reading& reading, std::string message) {
  reading.line.action = CommandLine::Action::UsageError;
  reading.line.error = std::move(message);
  return false;
}

// Takes DIR; false when one was already given.
bool TakeOperand(Reading& reading, const char* word) {
  if (reading.line.directory_given) return Refuse(reading, "extra operand '" + PrintableText(word) + "'");
  reading.line.directory = word;
  reading.line.directory_given = true;
  return true;
}

// Takes the record number of --remove-record or --undo-record: a decimal
// number from 1 that fits in 32 bits.
bool TakeRecordNumber(Reading& reading, const char* argument, std::optional<std::int32_t>& record) {
  const auto n = WholeNumber(argument, 1, std::numeric_limits<std::int32_t>::max());
  if (!n) return Refuse(reading, "invalid record number '" + PrintableText(argument) + "'");
  record = static_cast<std::int32_t>(*n);
  return true;
}

// "invalid code page 'x' (accepted: 437, ...)", for the option or the variable.
std::string CodePageError(const std::string& what, const char* value) {
  return "invalid " + what + " '" + PrintableText(value) + "' (accepted: " + AcceptedCodePages() + ")";
}

// Takes --codepage N: one of the accepted code pages.
bool TakeCodePage(Reading& reading, const char* argument) {
  const std::optional<int> page = CodePageNumber(argument);
  if (!page) return Refuse(reading, CodePageError("code page", argument));
  reading.line.code_page = *page;
  reading.line.code_page_given = true;
  return true;
}

// Takes one option or operand as getopt_long hands it over (code 1: an
// operand in its place); false when it decides the line: --help, --version
// or a usage error.
bool TakeOption(Reading& reading, int code, const char* argument) {
  CommandLine& line = reading.line;
  if (code != 1 && code != '?') {
    if (std::find(reading.seen.begin(), reading.seen.end(), code) != reading.seen.end()) {
      return Refuse(reading, "option '" + OptionName(code) + "' given twice");
    }
    reading.seen.push_back(code);
  }
  switch (code) {
    case 1: return TakeOperand(reading, argument);
    case 'h': line.action = CommandLine::Action::Help; return false;
    case 'V': line.action = CommandLine::Action::Version; return false;
    case kList: reading.asked.list = true; return true;
    case kHistory: reading.asked.history = true; return true;
    case kAll: line.all = true; return true;
    case kNoJournal: line.no_journal = true; return true;
    case kJson: line.json = true; return true;
    case kRecords: line.records = true; return true;
    case kRemove: line.remove_name = std::string(argument); return true;
    case kRemoveRecord: return TakeRecordNumber(reading, argument, line.remove_record);
    case kUndo: line.undo = true; return true;
    case kUndoRecord: return TakeRecordNumber(reading, argument, line.undo_record);
    case 'y': line.yes = true; return true;
    case 'n': line.dry_run = true; return true;
    case 'v': line.verbose = true; return true;
    case 'r': line.restore_screen = true; return true;
    case kCodePage: return TakeCodePage(reading, argument);
    case kWait: {
      const auto seconds = WholeNumber(argument, 0, std::numeric_limits<int>::max() / 1000);
      if (!seconds) return Refuse(reading, "invalid number of seconds '" + PrintableText(argument) + "'");
      line.wait_seconds = static_cast<int>(*seconds);
      reading.asked.wait_given = true;
      return true;
    }
    default:  // '?': getopt_long has said what was wrong
      line.action = CommandLine::Action::UsageError;
      return false;
  }
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  ArgumentVector args(arguments);
  Reading reading;
  optind = 0;  // a full reset: the line may be read more than once in a process
  opterr = 1;
  for (;;) {
    const int code = getopt_long(args.argc(), args.argv(), kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    if (!TakeOption(reading, code, optarg)) return reading.line;
  }
  // After "--" every word is an operand.
  for (int i = optind; i < args.argc(); ++i) {
    if (!TakeOperand(reading, args.argv()[i])) return reading.line;
  }
  CommandLine& line = reading.line;
  if (std::string error = CombinationError(line, reading.asked); !error.empty()) {
    Refuse(reading, std::move(error));
    return line;
  }
  if (reading.asked.list) line.action = CommandLine::Action::List;
  if (reading.asked.history) line.action = CommandLine::Action::History;
  if (line.remove_name || line.remove_record) line.action = CommandLine::Action::Remove;
  if (line.undo || line.undo_record) line.action = CommandLine::Action::Undo;
  return line;
}

void ChooseCodePage(CommandLine& line, const char* variable) {
  if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version ||
      line.action == CommandLine::Action::UsageError) {
    return;
  }
  if (line.code_page_given || variable == nullptr || *variable == '\0') return;
  if (const std::optional<int> page = CodePageNumber(variable)) {
    line.code_page = *page;
    return;
  }
  line.action = CommandLine::Action::UsageError;
  line.error = CodePageError("DBDEL_CODEPAGE", variable);
}

}  // namespace dbdel
