// The reader and the expander against the terminfo library, over every
// description installed here: each capability the program reads, and each
// parameterised one expanded over a grid of parameters, byte for byte. Built
// only where the library is installed; it is the reference here, not a part
// of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "hosts/terminal/expand_cases.h"
#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminfo.h"

#undef lines
#undef columns

namespace dbdel::terminfo {
namespace {

namespace fs = std::filesystem;

// Each index in kCaps is looked up in the library's own name table for its kind, since flags,
// numbers and strings are counted separately. A wrong index would make the reader return some
// other capability's value.
TEST(TerminfoAgainstLibrary, CapabilityPlacesAreTheStandardOnes) {
  for (const NamedCap& named : kCaps) {
    const char* const* names = named.cap.kind == Kind::kFlag     ? boolnames
                               : named.cap.kind == Kind::kNumber ? numnames
                                                                 : strnames;
    EXPECT_STREQ(names[named.cap.index], std::string(named.name).c_str());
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

TEST(TerminfoAgainstLibrary, EveryInstalledDescriptionReadsAlike) {
  // These variables would send the library to other descriptions or override the size it reports,
  // so the two sides would no longer read the same data.
  for (const char* variable : {"TERMINFO", "TERMINFO_DIRS", "LINES", "COLUMNS"}) {
    if (std::getenv(variable) != nullptr) GTEST_SKIP() << variable << " is set";
  }
  // The library wants a descriptor, and one that is no terminal has no window size to put in place
  // of the description's.
  const int fd = open("/dev/null", O_RDWR);
  ASSERT_GE(fd, 0);
  // The values cross from one digit to two and to three; each string is expanded for all 64 pairs.
  const int grid[] = {0, 1, 9, 10, 23, 79, 99, 255};
  int descriptions = 0;
  long comparisons = 0;
  for (const std::string& name : InstalledNames()) {
    const std::optional<Description> ours = FindDescription(name);
    int status = 0;
    const bool theirs = setupterm(name.c_str(), fd, &status) == 0;
    // Whatever the library loads must load here too; a description that only this reader accepts
    // is passed over.
    ASSERT_EQ(ours.has_value() || !theirs, true) << name;
    if (!theirs || !ours) continue;
    ++descriptions;
    for (const NamedCap& named : kCaps) {
      const std::string capname(named.name);
      ++comparisons;
      switch (named.cap.kind) {
        case Kind::kFlag:
          EXPECT_EQ(ours->Flag(named.cap), tigetflag(capname.c_str()) > 0) << name << " " << capname;
          break;
        case Kind::kNumber: {
          int want = tigetnum(capname.c_str());
          // The library makes a missing size 24 by 80.
          int got = ours->Number(named.cap);
          if (capname == "lines" && got < 0) got = 24;
          if (capname == "cols" && got < 0) got = 80;
          // The library answers -1 or -2 for a number it cannot give, and both count as absent.
          EXPECT_EQ(got, want < 0 ? -1 : want) << name << " " << capname;
          break;
        }
        case Kind::kString: {
          const char* want = tigetstr(capname.c_str());
          const std::optional<std::string_view> got = ours->String(named.cap);
          // Null means the string is absent, and -1 cast to a pointer means the name is not a
          // string capability; neither may be dereferenced.
          if (want == nullptr || want == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            EXPECT_FALSE(got) << name << " " << capname;
            break;
          }
          ASSERT_TRUE(got) << name << " " << capname;
          EXPECT_EQ(*got, want) << name << " " << capname;
          break;
        }
      }
    }
    // The parameterised strings over the grid.
    for (const char* capname : {"cup", "cuu", "cud", "cuf", "cub", "hpa", "vpa", "ech", "setaf", "setab"}) {
      const char* cap = tigetstr(capname);
      if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;  // NOLINT(performance-no-int-to-ptr)
      for (int a : grid) {
        for (int b : grid) {
          // The result lies in a buffer the library reuses, so it is compared before the next
          // call. Zeros fill the parameters after the first two.
          const char* want = tiparm(cap, a, b, 0, 0, 0, 0, 0, 0, 0);
          const int params[] = {a, b};
          ++comparisons;
          ASSERT_EQ(Shown(Expand(cap, params).c_str()), Shown(want)) << name << " " << capname << " " << a << "," << b;
        }
      }
    }
    // And the program's load: an error exactly where the library's is.
    std::string error;
    const std::optional<TerminalCaps> caps = LoadTerminalCaps(name.c_str(), true, error);
    if (caps) {
      EXPECT_EQ(caps->rows, tigetnum("lines")) << name;
    } else {
      EXPECT_NE(error.find(name), std::string::npos);
    }
    // The library's entry is released only after the last tigetnum, which reads the current
    // terminal. It is detached first so that cur_term never points to freed memory.
    TERMINAL* loaded = cur_term;
    set_curterm(nullptr);
    del_curterm(loaded);
  }
  close(fd);
  // Without this, a run that found no descriptions would pass having compared nothing.
  EXPECT_GT(descriptions, 0);
  std::cout << descriptions << " descriptions, " << comparisons << " comparisons\n";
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
