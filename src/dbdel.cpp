// main(): takes the terminal, runs the program once on it, gives it back.
//
// Arguments other than --help and --version are ignored, as they always
// were. Without a usable terminal nothing is touched: one line on stderr,
// exit status 1.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "main/run_dbdel.h"
#include "platform/terminal/terminal_host.h"

namespace {

constexpr const char* kVersion = "dbdel 1.0.0";

constexpr const char* kHelp =
    "Usage: dbdel\n"
    "Removes one database from the list of databases (the file DBList) in the\n"
    "current directory, with the screen colours of the file CONTROL.\n"
    "\n"
    "Keys: Up and Down choose a database, Enter removes it after asking,\n"
    "Esc (or F1) leaves without removing anything.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", kVersion);
      return 0;
    }
  }

  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  int status = 0;
  std::string failure;
  {
    dbdel::TerminalHost host(STDIN_FILENO, STDOUT_FILENO);
    std::string error;
    if (!host.Start(std::getenv("TERM"), utf8, error)) {
      std::fprintf(stderr, "dbdel: %s\n", error.c_str());
      return 1;
    }
    try {
      status = dbdel::RunDbdel(host);
      // A signal that came after the last wait still ends the run as a signal.
      if (host.EndSignal() != 0) status = 128 + host.EndSignal();
    } catch (const std::exception& e) {
      failure = e.what();
      status = 70;
    } catch (...) {
      failure = "unexpected failure";
      status = 70;
    }
  }  // the terminal is given back here, before anything more is printed
  if (!failure.empty()) std::fprintf(stderr, "dbdel: %s\n", failure.c_str());
  return status;
}
