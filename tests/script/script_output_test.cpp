// The script mode's messages on stderr: with a DIR on the command line,
// those whose subject is DBList name it as DIR/DBList; nothing else changes.
#include "script/script_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/captured_output.h"

namespace dbdel {
namespace {

std::string Said(const std::string& list_name, const std::string& message) {
  SetMessageListName(list_name);
  testing::CapturedOutput err(STDERR_FILENO);
  ScriptMessage(message);
  SetMessageListName("");
  return err.Text();
}

TEST(ScriptMessage, NamesTheListWithItsDirectoryWhereItIsTheSubject) {
  const struct {
    const char* message;
    const char* with_dir;  // with the list named "a b/DBList"
  } cases[] = {
      {"DBList, record 3: cannot write: No space left on device (101)",
       "a b/DBList, record 3: cannot write: No space left on device (101)"},
      {"DBList is read-only", "a b/DBList is read-only"},
      {"DBList: x", "a b/DBList: x"},
      {"DBList", "a b/DBList"},
      {"cannot open DBList: Permission denied", "cannot open a b/DBList: Permission denied"},
      // A later mention, another file, or another word stays as it is.
      {"no DBList in a b", "no DBList in a b"},
      {"cannot open the journal DBList/journal: Not a directory",
       "cannot open the journal DBList/journal: Not a directory"},
      {"DBList.undo-7: cannot write", "DBList.undo-7: cannot write"},
      {"DBLists are many", "DBLists are many"},
      {"record 7 is not an entry in use", "record 7 is not an entry in use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Said("a b/DBList", c.message), std::string("dbdel: ") + c.with_dir + "\n");
    EXPECT_EQ(Said("", c.message), std::string("dbdel: ") + c.message + "\n");
  }
}

}  // namespace
}  // namespace dbdel
