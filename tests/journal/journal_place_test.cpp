// Where the journal is, from the environment's values.
#include "journal/journal_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

// Checks two computations on path text: choosing the journal's path from three environment values
// and the start directory, and listing the directories above it. The chosen path and the reason
// for having none exclude each other, so each case expects one of them to be empty.
TEST(JournalPlaceTest, TheFirstPlaceThatApplies) {
  struct Case {
    JournalEnvironment env;
    const char* start;
    const char* path;  // empty: no journal
    const char* reason;
  };
  // A relative DBDEL_JOURNAL is joined to the start directory with its ".." left as it is. If that
  // directory is unknown the search ends with a reason, even though HOME would have given a path.
  // A base that ends in a slash, HOME as "/" included, does not get a second one.
  const Case cases[] = {
      {{"/j/log", "/state", "/home/u"}, "/work", "/j/log", ""},
      {{"log", "/state", "/home/u"}, "/work", "/work/log", ""},
      {{"../j/log", "", ""}, "/work/", "/work/../j/log", ""},
      {{"log", "", "/home/u"},
       "",
       "",
       "DBDEL_JOURNAL is a relative path and the directory dbdel was started in is "
       "not known"},
      {{"", "/state", "/home/u"}, "/work", "/state/dbdel/journal", ""},
      {{"", "/state/", "/home/u"}, "/work", "/state/dbdel/journal", ""},
      {{"", "state", "/home/u"}, "/work", "/home/u/.local/state/dbdel/journal", ""},  // not absolute: passed over
      {{"", "", "/home/u/"}, "/work", "/home/u/.local/state/dbdel/journal", ""},
      {{"", "", "/"}, "/work", "/.local/state/dbdel/journal", ""},
      {{"", "", ""}, "/work", "", "HOME is not set"},
      {{"", "state", "u"}, "/work", "", "HOME is not an absolute path"},
  };
  for (const Case& c : cases) {
    const JournalPlace place = FindJournal(c.env, c.start);
    EXPECT_EQ(place.path, c.path) << c.env.dbdel_journal << "|" << c.env.xdg_state_home << "|" << c.env.home;
    EXPECT_EQ(place.reason, c.reason) << c.env.dbdel_journal << "|" << c.env.xdg_state_home << "|" << c.env.home;
  }
}

TEST(JournalPlaceTest, TheDirectoriesOnTheWay) {
  using Dirs = std::vector<std::string>;
  EXPECT_EQ(JournalDirectories("/home/u/.local/state/dbdel/journal"),
            (Dirs{"/home", "/home/u", "/home/u/.local", "/home/u/.local/state", "/home/u/.local/state/dbdel"}));
  EXPECT_EQ(JournalDirectories("/journal"), Dirs{});
  // Doubled slashes stay as written and add no entry of their own: only "//a" and "//a//b" come
  // before the file's name.
  EXPECT_EQ(JournalDirectories("//a//b/j"), (Dirs{"//a", "//a//b"}));
  EXPECT_EQ(JournalDirectories("journal"), Dirs{});
}

}  // namespace
}  // namespace dbdel
