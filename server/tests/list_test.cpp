#include "support/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumakor {
namespace {

std::vector<std::string> elements(const List<std::string>& list) { return {list.begin(), list.end()}; }

TEST(List, NeverSetIsApartFromEmpty) {
  List<int> never;
  EXPECT_TRUE(never.isNull());
  EXPECT_TRUE(never.empty());
  EXPECT_FALSE(List<int>::emptyList().isNull());
  EXPECT_NE(never, List<int>::emptyList());

  never.markSet();
  EXPECT_FALSE(never.isNull());
  never.reset();
  EXPECT_TRUE(never.isNull());
  never.push_back(1);
  EXPECT_FALSE(never.isNull());
  never.clear();
  EXPECT_FALSE(never.isNull());
  EXPECT_TRUE(never.empty());
}

TEST(List, ChangesToACopyLeaveTheOriginal) {
  const List<std::string> original{"a", "b", "c"};
  List<std::string> changed = original;
  changed[1] = "x";
  EXPECT_EQ(elements(original), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(elements(changed), (std::vector<std::string>{"a", "x", "c"}));

  List<std::string> shortened = original;
  shortened.erase(shortened.begin());
  EXPECT_EQ(elements(original), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(elements(shortened), (std::vector<std::string>{"b", "c"}));
}

// Copies of equal size may each append; only one can do so in the shared
// storage, and none disturbs what the others see.
TEST(List, AppendsToCopiesStayApart) {
  List<std::string> original{"a"};
  original.reserve(8);
  List<std::string> first = original;
  List<std::string> second = original;
  first.push_back("first");
  second.push_back("second");
  first.push_back("first again");
  EXPECT_EQ(elements(original), (std::vector<std::string>{"a"}));
  EXPECT_EQ(elements(first), (std::vector<std::string>{"a", "first", "first again"}));
  EXPECT_EQ(elements(second), (std::vector<std::string>{"a", "second"}));
  EXPECT_TRUE(first.sharesElementsWith(List<std::string>(first)));
  EXPECT_FALSE(first.sharesElementsWith(original));

  // The original, still sharing storage with `first`, changes only itself.
  original[0] = "changed";
  original.push_back("own");
  EXPECT_EQ(elements(original), (std::vector<std::string>{"changed", "own"}));
  EXPECT_EQ(elements(first), (std::vector<std::string>{"a", "first", "first again"}));
}

// An element that an abandoned copy appended is gone once the list that
// remains appends for itself.
TEST(List, AppendAfterAnAbandonedCopy) {
  List<std::string> kept{"a"};
  kept.reserve(4);
  {
    List<std::string> abandoned = kept;
    abandoned.push_back("lost");
  }
  kept.push_back("b");
  EXPECT_EQ(elements(kept), (std::vector<std::string>{"a", "b"}));
  List<std::string> copy = kept;
  EXPECT_EQ(copy, kept);
}

}  // namespace
}  // namespace lumakor
