// main(): reads the command line, enters the data directory, takes the
// terminal, runs the program once on it and gives the terminal back.
//
// A wrong command line or a directory that cannot be entered is told in a
// line on stderr before the terminal is touched. Without a usable terminal
// nothing is touched either: one line on stderr, exit status 1.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "dbdel_version.h"
#include "exit_status.h"
#include "hosts/posix_files/posix_file_system.h"
#include "hosts/posix_files/standard_descriptors.h"
#include "hosts/terminal/terminal_host.h"
#include "journal/journal_place.h"
#include "journal/removal_journal.h"
#include "main/run_dbdel.h"
#include "pc/program_end.h"
#include "script/script_mode.h"
#include "script/script_question.h"
#include "text/code_page.h"
#include "text/cp437_glyphs.h"
#include "text/name_text.h"
#include "text/printable_text.h"

namespace {

constexpr const char* kHelp =
    "Usage: dbdel [OPTION]... [DIR]\n"
    "  or:  dbdel --list [--json | --records] [DIR]\n"
    "  or:  dbdel --remove NAME | --remove-record N [-y] [-n] [-v] [--wait S] [DIR]\n"
    "  or:  dbdel --history [--json] [DIR | --all]\n"
    "  or:  dbdel --undo | --undo-record N [-y] [-n] [-v] [--wait S] [DIR]\n"
    "Remove one database from the list of databases, the file DBList in DIR\n"
    "(the current directory when none is given), on a full screen in the\n"
    "colours of the file CONTROL; or, with --list or --remove, list or remove\n"
    "without a screen. The terminal must be at least 80 x 24. Every removal is\n"
    "recorded in the journal of removals, which --history lists and --undo\n"
    "takes back.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "  -r, --restore-screen\n"
    "                 run on the terminal's alternate screen: the screen from\n"
    "                 before comes back at the end, and a line on stderr tells\n"
    "                 what was removed (not with --list, --remove, --history\n"
    "                 or --undo)\n"
    "      --no-journal\n"
    "                 remove without recording the removal in the journal (on\n"
    "                 the screen or with --remove)\n"
    "  -C, --codepage N\n"
    "                 show and read names in DOS code page N: 437 (the default),\n"
    "                 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866\n"
    "                 or 869 (on the screen and without one)\n"
    "\n"
    "Keys:\n"
    "  Up, Down       move to the previous or next database\n"
    "  Enter          ask \"Are you sure you want to?\"; Y removes the database\n"
    "  N, Esc, Enter  (at the question) end without removing anything\n"
    "  Esc, F1        end without removing anything\n"
    "  Ctrl+C         quit at once\n"
    "Typed text overwrites the current name on the screen only; Left, Right,\n"
    "Home, End and Backspace edit it there, and keys such as Delete, Tab or\n"
    "Ctrl+U show it again as loaded (see KEYS in the man page).\n"
    "\n"
    "Environment:\n"
    "  ESCDELAY       how long a lone Esc waits for the rest of a key's sequence,\n"
    "                 in milliseconds: a whole number from 1 to 10000 (else 25)\n"
    "  DBDEL_CODEPAGE the code page N when --codepage is not given\n"
    "\n"
    "At most 20 databases are shown, in the order of their records in DBList.\n"
    "Text typed over a name is not a search: Enter always takes the name as it\n"
    "was loaded. Removing the only database in use deletes DBList itself.\n"
    "A DBList that may not be written (read-only) counts as no list. After the\n"
    "list the screen is left cleared in the colours of CONTROL; after a message\n"
    "or an error report its last screen stays. An error in DBList is reported\n"
    "on the screen and in the file REDAZAV.ERR in DIR.\n"
    "\n"
    "Exit status:\n"
    "  0    the program ran to its end (also when nothing was removed, or after\n"
    "       an error report)\n"
    "  1    no usable terminal, or DIR cannot be used\n"
    "  2    a wrong command line\n"
    "  70   an internal failure\n"
    "  128+n  ended by signal n (130 for Ctrl+C)\n"
    "\n"
    "Script mode (no screen, no keys but the one question):\n"
    "      --list              write every entry in use of DBList, a name a line,\n"
    "                          in record order\n"
    "      --records           with --list: the record number, a tab, the name\n"
    "      --json              with --list: a JSON array of {record, name, bytes};\n"
    "                          with --history: a JSON array of {id, time, user,\n"
    "                          dir, record, name, bytes, outcome, list_kept}\n"
    "      --remove NAME       remove the entry in use named NAME, as --list\n"
    "                          writes it\n"
    "      --remove-record N   remove the entry in use in record N (with --remove:\n"
    "                          only if it is named NAME)\n"
    "  -y, --yes               remove (or undo) without asking\n"
    "  -n, --dry-run           say what would be done and write nothing\n"
    "  -v, --verbose           say what was done\n"
    "      --wait SECONDS      wait that long for a DBList another program holds\n"
    "                          (default 10; 0 tries once)\n"
    "      --history           list the removals recorded for DIR (matched by its\n"
    "                          real path), newest first: local time, user, record,\n"
    "                          name, outcome (done, erased, failed, cut off or\n"
    "                          undone), tab-separated\n"
    "      --all               with --history: the removals of every directory,\n"
    "                          each line starting with it\n"
    "      --undo              take back the newest removal in DIR not yet taken\n"
    "                          back: the record's bytes, the header, or the\n"
    "                          erased DBList made again, only where nothing\n"
    "                          changed them since\n"
    "      --undo-record N     take back the newest such removal of record N\n"
    "Names are written as the code page's glyphs in a UTF-8 locale, otherwise\n"
    "with '?' for every byte outside printable ASCII. Without --yes a removal\n"
    "or an undo asks on the terminal; without a terminal it needs --yes.\n"
    "Exit status of the script mode: 0 done; 1 nothing removed or undone (no\n"
    "match, nothing in use, nothing to undo, the question answered no, or DIR\n"
    "cannot be used); 2 a wrong command line; 3 DBList or the journal could not\n"
    "be read or written (or its line of the removal to undo is damaged), or\n"
    "standard output failed; 4 DBList is in use by another program, or was\n"
    "changed or replaced since; 128+n ended by signal n.\n"
    "\n"
    "The journal of removals is $DBDEL_JOURNAL (a relative path taken from the\n"
    "directory dbdel was started in), else $XDG_STATE_HOME/dbdel/journal, else\n"
    "$HOME/.local/state/dbdel/journal. Before a removal writes DBList, a line of\n"
    "JSON records it there: the directory, the user, the time, the record's 15\n"
    "bytes before and after, the header, and the whole DBList (up to 1 MiB)\n"
    "when the erase may follow; a second line records its outcome. When the\n"
    "journal cannot be written, the screen still removes and says so at the\n"
    "end, while --remove removes nothing (exit 3). dbdel never prunes the\n"
    "journal: it is a text file, and deleting whole lines from it is safe.\n"
    "--undo restores a record only while DBList is the same file and the record\n"
    "holds what the removal wrote, and makes an erased DBList again only where\n"
    "no file has its name; it writes the record's name first and its status\n"
    "last, each made durable, so an undo cut short is finished by the next.\n";

constexpr const char* kTryHelp = "Try 'dbdel --help' for more information.\n";

// --version's text after the version and copyright lines. The licence is
// named with a place to read it that every copy can reach: an installed one
// need not have the LICENSE file (a Debian package has its copyright file).
constexpr const char* kLicenceText =
    "License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The journal's place, from the environment and the directory the program
// was started in.
dbdel::JournalPlace FindJournalPlace(dbdel::FileSystem& files) {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  std::string start;
  if (files.RealPath(".", start) != 0) start.clear();
  return dbdel::FindJournal({variable("DBDEL_JOURNAL"), variable("XDG_STATE_HOME"), variable("HOME")}, start);
}

// Writes text to standard output, as --help and --version do: 0, or 1 with
// the reason on stderr when it could not be written (a full device).
int WriteOut(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "dbdel: write error: %s\n", std::strerror(error));
  return 1;
}

// Loads the locale's character type and tells whether it is UTF-8.
bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// DIR as a word of the shell's in the command the -r line gives: as it is
// where it holds only characters the shell takes as they stand, else in
// double quotes with the four characters special there escaped. Control
// characters are '?' first, as in every message.
std::string ShellWord(const std::string& directory) {
  constexpr std::string_view kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:@%+,=-";
  std::string text = dbdel::PrintableText(directory);
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
  std::string word = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') word.push_back('\\');
    word.push_back(c);
  }
  return word + '"';
}

// What the screen removed, for the line written once the screen from before
// is back (-r): "removed NAME (record N) from DIR/DBList", and, where the
// journal recorded the removal, the command that takes it back.
std::string RemovedText(const dbdel::EntryInUse& removed, const dbdel::CommandLine& line,
                        const dbdel::NameCharset& charset, bool recorded) {
  const std::string name = dbdel::NameText(removed.entry.DatabaseName(), charset);
  std::string text = "removed " + dbdel::NamedRecord(name, removed.record) + " from " +
                     (line.directory_given ? dbdel::ListFileText(line.directory) : std::string(dbdel::kListFileName));
  if (!recorded) return text;
  std::string undo = "dbdel --undo";
  if (line.directory_given) {
    // A DIR that begins with a dash is read as an option unless "--" comes first.
    undo += line.directory.starts_with('-') ? " -- " : " ";
    undo += ShellWord(line.directory);
  }
  return text + "; '" + undo + "' takes it back";
}

// The full-screen run on the terminal of standard input and output; its exit
// status. Without a usable terminal nothing is touched: one line on stderr, 1.
// A removal is recorded in the journal (unless --no-journal); one that could
// not be is told once the terminal is given back, the status unchanged. With
// -r, the removal itself is told then too, before any warning.
int RunOnTerminal(const dbdel::CommandLine& line, bool utf8, const dbdel::GlyphTable& glyphs, dbdel::FileSystem& files,
                  const dbdel::JournalPlace& journal) {
  int status = 0;
  std::string failure;
  std::string fatal_line;
  std::optional<dbdel::EntryInUse> removed;
  dbdel::RemovalJournal recorder(files, journal, dbdel::JournalNeed::GoOn);
  dbdel::NoRemovalRecorder unrecorded;
  dbdel::RemovalRecorder& removal_recorder =
      line.no_journal ? unrecorded : static_cast<dbdel::RemovalRecorder&>(recorder);
  {
    dbdel::TerminalHost host(STDIN_FILENO, STDOUT_FILENO);
    std::string error;
    dbdel::TerminalOptions options;
    options.esc_delay_ms = dbdel::EscDelayMs(std::getenv("ESCDELAY"));
    options.alternate_screen = line.restore_screen;
    options.glyphs = &glyphs;
    if (!host.Start(std::getenv("TERM"), utf8, error, options)) {
      // The reason may name the terminal type, text from outside.
      std::fprintf(stderr, "dbdel: %s\n", dbdel::PrintableText(error).c_str());
      return 1;
    }
    try {
      status = dbdel::RunDbdel(host, files, removal_recorder, dbdel::VgaColourProfile(), &fatal_line, &removed);
      // The fatal report's box goes with the alternate screen: its line stays.
      // Without the alternate screen the page stays as the run left it, with
      // nothing written under it of the removal either.
      if (!host.OnAlternateScreen()) {
        fatal_line.clear();
        removed.reset();
      }
      // A signal that came after the last wait still ends the run as a signal.
      if (host.EndSignal() != 0) status = dbdel::SignalExitStatus(host.EndSignal());
    } catch (const std::exception& e) {
      failure = e.what();
      status = dbdel::kExitInternalFailure;
    } catch (...) {
      failure = "unexpected failure";
      status = dbdel::kExitInternalFailure;
    }
  }  // the terminal is given back here, before anything more is printed
  if (removed) {
    const bool recorded = !line.no_journal && recorder.failure().empty();
    const dbdel::NameCharset charset(utf8 ? dbdel::NameEncoding::Utf8Glyphs : dbdel::NameEncoding::AsciiOnly, glyphs);
    std::fprintf(stderr, "%s\n", RemovedText(*removed, line, charset, recorded).c_str());
  }
  if (!fatal_line.empty()) std::fprintf(stderr, "dbdel: %s\n", fatal_line.c_str());
  if (!failure.empty()) std::fprintf(stderr, "dbdel: %s\n", failure.c_str());
  if (!recorder.failure().empty()) {
    std::fprintf(stderr, "dbdel: the removal could not be recorded, so it cannot be undone: %s\n",
                 recorder.failure().c_str());
  }
  if (!recorder.outcome_failure().empty()) {
    std::fprintf(stderr, "dbdel: the removal's outcome could not be recorded in the journal: %s\n",
                 recorder.outcome_failure().c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: no file of the program's may be opened on 0, 1 or 2.
  dbdel::PosixFileSystem files;
  if (dbdel::OpenClosedStandardDescriptors(files) != 0) return dbdel::kExitInternalFailure;

  dbdel::CommandLine line = dbdel::ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  dbdel::ChooseCodePage(line, std::getenv("DBDEL_CODEPAGE"));
  switch (line.action) {
    case dbdel::CommandLine::Action::Help: return WriteOut(kHelp);
    case dbdel::CommandLine::Action::Version:
      return WriteOut("dbdel " + std::string(dbdel::kVersion) + "\n" + dbdel::kCopyright + "\n" + kLicenceText);
    case dbdel::CommandLine::Action::UsageError:
      if (!line.error.empty()) std::fprintf(stderr, "dbdel: %s\n", line.error.c_str());
      std::fputs(kTryHelp, stderr);
      return 2;
    case dbdel::CommandLine::Action::Run:
    case dbdel::CommandLine::Action::List:
    case dbdel::CommandLine::Action::Remove:
    case dbdel::CommandLine::Action::History:
    case dbdel::CommandLine::Action::Undo: break;
  }
  // The code page's glyphs, one table for the run: 437's is the program's
  // own; another is made with iconv, which only then loads its module.
  std::optional<dbdel::GlyphTable> made_glyphs;
  if (line.code_page != dbdel::kDefaultCodePage) {
    std::string error;
    made_glyphs = dbdel::IconvGlyphTable(line.code_page, error);
    if (!made_glyphs) {
      std::fprintf(stderr, "dbdel: %s\n", error.c_str());
      return 1;
    }
  }
  const dbdel::GlyphTable& glyphs = made_glyphs ? *made_glyphs : dbdel::Cp437Glyphs();
  // Where the journal of removals is: a relative DBDEL_JOURNAL is taken from
  // the directory the program was started in, so it is found before DIR is
  // entered.
  const dbdel::JournalPlace journal = FindJournalPlace(files);
  // The program works in DIR exactly as if it had been started there: its
  // files keep their plain names, in the report as on disk. An empty DIR
  // names no directory (chdir says so), never the current one.
  if (line.directory_given && chdir(line.directory.c_str()) != 0) {
    const int error = errno;
    std::fprintf(stderr, "dbdel: cannot use directory '%s': %s\n", dbdel::PrintableText(line.directory).c_str(),
                 std::strerror(error));
    return 1;
  }

  if (line.action != dbdel::CommandLine::Action::Run) {
    // The script mode never touches the terminal, and loads the locale only
    // for a name that is not plain ASCII.
    const dbdel::NameCharset charset(&LocaleIsUtf8, glyphs);
    try {
      return dbdel::RunScriptMode(line, charset, files, journal);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "dbdel: %s\n", e.what());
      return dbdel::kExitInternalFailure;
    }
  }

  return RunOnTerminal(line, LocaleIsUtf8(), glyphs, files, journal);
}
