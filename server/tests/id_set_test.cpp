#include "domain/id_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumakor {
namespace {

TEST(IdSet, ReportsOnlyTheFirstInsertOfEachId) {
  // Many ids, the empty one among them, in a set sized for exactly one more.
  std::vector<std::string> ids;
  for (int i = 0; i < 100; ++i) ids.push_back("event-" + std::to_string(i));
  ids.emplace_back();
  IdSet set(ids.size() + 1);
  for (const std::string& id : ids) EXPECT_TRUE(set.insert(id)) << id;
  for (const std::string& id : ids) EXPECT_FALSE(set.insert(id)) << id;
  EXPECT_FALSE(set.insert(std::string_view()));  // a default view is the empty id too
  EXPECT_TRUE(set.insert("event-100"));
}

}  // namespace
}  // namespace lumakor
