// The index from ids to positions: every id found at its latest position,
// through the table's growth, and no id that was never put.
#include "journal/id_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbdel {
namespace {

TEST(IdIndexTest, FindsEachIdAtItsLatestPosition) {
  std::vector<std::string> ids;
  IdIndex index;
  const auto id_at = [&ids](std::size_t at) -> std::string_view { return ids[at]; };
  EXPECT_EQ(index.Find("none", id_at), IdIndex::kNone);
  for (int i = 0; i < 5000; ++i) {
    ids.push_back("1798175520." + std::to_string(i % 2500) + "-77-1");  // each id twice
    index.Put(ids.back(), ids.size() - 1, id_at);
  }
  for (int i = 0; i < 2500; ++i) {
    const std::string id = "1798175520." + std::to_string(i) + "-77-1";
    ASSERT_EQ(index.Find(id, id_at), static_cast<std::size_t>(2500 + i)) << id;
  }
  EXPECT_EQ(index.Find("1798175520.2500-77-1", id_at), IdIndex::kNone);
  EXPECT_EQ(index.Find("", id_at), IdIndex::kNone);
  index.Clear();
  EXPECT_EQ(index.Find(ids[0], id_at), IdIndex::kNone);
}

}  // namespace
}  // namespace dbdel
