// The journal's lines from its end, in blocks of every size: the same
// lines, newest first, numbered from the end, a last line without its end,
// and overlong lines handed over without their bytes.
#include "journal/journal_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

// The lines in the file's order as "number:text", or "number:overlong",
// numbered from the start, from text fed from its end in blocks of
// block_size bytes.
std::vector<std::string> Lines(const std::string& text, std::size_t block_size) {
  JournalLinesFromEnd lines;
  std::vector<std::pair<std::int64_t, std::string>> found;
  const auto take = [&] {
    JournalTextLine line;
    while (lines.Next(line)) {
      EXPECT_EQ(line.number, static_cast<std::int64_t>(found.size()) + 1);
      found.emplace_back(line.number, line.overlong ? "overlong" : std::string(line.text));
    }
  };
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t start = end > block_size ? end - block_size : 0;
    lines.Feed(std::string_view(text).substr(start, end - start));
    take();
    end = start;
  }
  lines.Finish();
  take();
  std::vector<std::string> in_order;
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    in_order.push_back(std::to_string(lines.count() + 1 - it->first) + ":" + it->second);
  }
  return in_order;
}

TEST(JournalLinesTest, TheSameLinesFromBlocksOfEverySize) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {"1:"}},
      {"a\nbc\n", {"1:a", "2:bc"}},
      {"a\n\nbc", {"1:a", "2:", "3:bc"}},  // the last line without its end
      {"\n\na\n", {"1:", "2:", "3:a"}},
      {"{\"x\": 1}\r\n", {"1:{\"x\": 1}\r"}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= c.text.size() + 1; ++size) {
      EXPECT_EQ(Lines(c.text, size), c.lines) << c.text << " in blocks of " << size;
    }
  }
}

TEST(JournalLinesTest, OverlongLinesWithoutTheirBytes) {
  const std::string longest(kMaxJournalLineBytes, 'x');
  const std::string text = "a\n" + longest + "\n" + longest + "y\nb\n" + longest + "zz";
  for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}, kMaxJournalLineBytes, text.size()}) {
    const std::vector<std::string> lines = Lines(text, size);
    ASSERT_EQ(lines.size(), 5u) << size;
    EXPECT_EQ(lines[0], "1:a");
    EXPECT_EQ(lines[1], "2:" + longest);
    EXPECT_EQ(lines[2], "3:overlong");
    EXPECT_EQ(lines[3], "4:b");
    EXPECT_EQ(lines[4], "5:overlong");
  }
}

}  // namespace
}  // namespace dbdel
