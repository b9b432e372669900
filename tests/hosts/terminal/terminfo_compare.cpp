// The reader and the expander against the terminfo library, over every
// description installed here: each capability the program reads, and each
// parameterised one expanded over a grid of parameters, byte for byte but
// for the program's own rules (below). Every difference is reported, not
// only the first. Built only where the library is installed; it is the
// reference here, not a part of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "hosts/terminal/expand_cases.h"
#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminal_type.h"
#include "hosts/terminal/terminfo.h"

#undef lines
#undef columns

namespace dbdel::terminfo {
namespace {

namespace fs = std::filesystem;

TEST(TerminfoAgainstLibrary, CapabilityPlacesAreTheStandardOnes) {
  for (const CapRow& row : kCapRows) {
    const char* const* names = row.cap.kind == Kind::kFlag     ? boolnames
                               : row.cap.kind == Kind::kNumber ? numnames
                                                               : strnames;
    EXPECT_STREQ(names[row.cap.index], std::string(row.name).c_str());
  }
}

// The names of the descriptions in the built-in folders, each once.
std::set<std::string> InstalledNames() {
  std::set<std::string> names;
  std::string_view folders = BuiltInFolders();
  while (true) {
    // With no colon left, find gives npos and substr takes the whole rest, so the last folder is
    // still read before the return. For "a:b" the passes read "a", then "b".
    const std::size_t colon = folders.find(':');
    std::error_code error;
    // The error_code form makes a folder that is absent or can't be opened an empty range instead
    // of an exception.
    for (const fs::directory_entry& sub : fs::directory_iterator(std::string(folders.substr(0, colon)), error)) {
      if (!sub.is_directory()) continue;
      for (const fs::directory_entry& file : fs::directory_iterator(sub.path(), error)) {
        names.insert(file.path().filename().string());
      }
    }
    if (colon == std::string_view::npos) return names;
    folders.remove_prefix(colon + 1);
  }
}

// Keeps a null result distinct from an empty string, and escapes control bytes so that a failure
// can be read.
std::string Shown(const char* s) { return s == nullptr ? "(absent)" : ::testing::PrintToString(std::string(s)); }

// Whether the program's expansion ours of cap agrees with the library's
// theirs. The program's rule: %c of a value whose low byte is 0 sends 80h, so
// no NUL reaches the terminal, where the library sends the NUL, which ends
// its string there; past that place the library gives nothing to compare.
bool ExpandsAlike(std::string_view cap, const std::string& ours, const char* theirs) {
  if (theirs == nullptr) return false;
  const std::string_view want(theirs);
  if (ours == want) return true;
  const std::size_t at = std::mismatch(ours.begin(), ours.end(), want.begin(), want.end()).first - ours.begin();
  return cap.find("%c") != std::string_view::npos && at == want.size() && ours[at] == '\x80';
}

// The differences between the program and the library on the installed
// description name (loaded by the library), one line each.
void CompareDescription(const std::string& name, const Description& ours, std::vector<std::string>& differences,
                        long& comparisons) {
  const auto differ = [&](const std::string& what, const std::string& got, const std::string& want) {
    differences.push_back(name + " " + what + ": ours " + got + ", the library's " + want);
  };
  for (const CapRow& row : kCapRows) {
    const std::string capname(row.name);
    ++comparisons;
    switch (row.cap.kind) {
      case Kind::kFlag: {
        const bool got = ours.Flag(row.cap);
        const bool want = tigetflag(capname.c_str()) > 0;
        if (got != want) differ(capname, std::to_string(got), std::to_string(want));
        break;
      }
      case Kind::kNumber: {
        const int want = tigetnum(capname.c_str());
        // The library makes a missing size 24 by 80, as the program's load does (checked below).
        int got = ours.Number(row.cap);
        if (capname == "lines" && got < 0) got = 24;
        if (capname == "cols" && got < 0) got = 80;
        if (got != (want < 0 ? -1 : want)) differ(capname, std::to_string(got), std::to_string(want));
        break;
      }
      case Kind::kString: {
        const char* want = tigetstr(capname.c_str());
        const std::optional<std::string_view> got = ours.String(row.cap);
        if (want == reinterpret_cast<char*>(-1)) want = nullptr;  // NOLINT(performance-no-int-to-ptr)
        const std::string shown_got = got ? ::testing::PrintToString(std::string(*got)) : "(absent)";
        if (got.has_value() != (want != nullptr) || (got && *got != want)) differ(capname, shown_got, Shown(want));
        break;
      }
    }
  }
  // The parameterised strings over a grid of parameters.
  const int grid[] = {0, 1, 9, 10, 23, 79, 99, 255, 256};
  for (const char* capname : {"cup", "cuu", "cud", "cuf", "cub", "hpa", "vpa", "ech", "setaf", "setab"}) {
    const char* cap = tigetstr(capname);
    if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;  // NOLINT(performance-no-int-to-ptr)
    for (int a : grid) {
      for (int b : grid) {
        const int params[] = {a, b};
        const std::string got = Expand(cap, params);
        ++comparisons;
        if (!ExpandsAlike(cap, got, tiparm(cap, a, b, 0, 0, 0, 0, 0, 0, 0))) {
          differ(std::string(capname) + " " + std::to_string(a) + "," + std::to_string(b),
                 ::testing::PrintToString(got), Shown(tiparm(cap, a, b, 0, 0, 0, 0, 0, 0, 0)));
        }
      }
    }
  }
  // And the program's load: the library's size where LINES and COLUMNS are not set.
  std::string error;
  const std::optional<TerminalCaps> caps = LoadTerminalCaps(name.c_str(), true, error);
  if (caps && (caps->rows != tigetnum("lines") || caps->cols != tigetnum("cols"))) {
    differ("size", std::to_string(caps->rows) + "x" + std::to_string(caps->cols),
           std::to_string(tigetnum("lines")) + "x" + std::to_string(tigetnum("cols")));
  }
  if (!caps && error.find(name) == std::string::npos) differ("load", error, "a description");
}

TEST(TerminfoAgainstLibrary, EveryInstalledDescriptionReadsAlike) {
  for (const char* variable : {"TERMINFO", "TERMINFO_DIRS", "LINES", "COLUMNS"}) {
    if (std::getenv(variable) != nullptr) GTEST_SKIP() << variable << " is set";
  }
  const int fd = open("/dev/null", O_RDWR);
  ASSERT_GE(fd, 0);
  int descriptions = 0;
  long comparisons = 0;
  std::vector<std::string> differences;
  for (const std::string& name : InstalledNames()) {
    const std::optional<Description> ours = FindDescription(name);
    int status = 0;
    const bool theirs = setupterm(name.c_str(), fd, &status) == 0;
    if (theirs && !ours) differences.push_back(name + ": the library reads it, the program finds none");
    if (theirs && ours) {
      ++descriptions;
      CompareDescription(name, *ours, differences, comparisons);
    }
    // The library keeps what it loaded, also for a type it refuses (a generic one).
    if (TERMINAL* loaded = set_curterm(nullptr)) del_curterm(loaded);
  }
  close(fd);
  EXPECT_GT(descriptions, 0);
  for (const std::string& difference : differences) ADD_FAILURE() << difference;
  std::cout << descriptions << " descriptions, " << comparisons << " comparisons, " << differences.size()
            << " differences\n";
  RecordProperty("descriptions", descriptions);
  RecordProperty("comparisons", static_cast<int>(comparisons));
}

TEST(TerminfoAgainstLibrary, TheTableOfCasesExpandsAlike) {
  for (const testing::ExpandCase& c : testing::kExpandCases) {
    // Cases not marked for the library have no reference result here.
    if (!c.library_too) continue;
    const std::string cap(c.cap);
    const char* want = tiparm(cap.c_str(), c.a, c.b, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Shown(want), Shown(std::string(c.want).c_str())) << cap;
  }
}

}  // namespace
}  // namespace dbdel::terminfo
