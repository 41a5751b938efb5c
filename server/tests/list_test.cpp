#include "support/list.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/mutex.h"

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

// Copies read on other threads while the list they came from appends in
// place, erases and overwrites. The writer keeps one list; readers take
// copies of what it publishes, read every element and let go. Whether the
// writer then appends in place, detaches or finds itself the only holder
// depends on when the readers let go, so each run takes several of those
// paths; the ThreadSanitizer build (make test-tsan) checks that the readers'
// reads are ordered before the writer's changes to the same elements.
TEST(List, CopiesOnOtherThreadsSeeWholeElementsWhileTheOwnerChanges) {
  constexpr int kReaders = 3;
  constexpr int kRounds = 400;
  // Longer than any short-string buffer, so every read touches the heap.
  auto item = [](int n) { return "element number " + std::to_string(n) + " of the list under test"; };

  struct Shared {
    Mutex mu;
    List<std::string> published GUARDED_BY(mu);
    bool done GUARDED_BY(mu) = false;
  } shared;

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      for (;;) {
        List<std::string> copy;
        {
          MutexLock lock(shared.mu);
          if (shared.done) return;
          copy = shared.published;
        }
        // The list always holds consecutive items; the first one says where they start.
        const List<std::string>& seen = copy;
        if (seen.empty()) continue;
        const std::string& first = seen.front();
        int start = std::stoi(first.substr(first.find(' ', 8) + 1));
        for (std::size_t i = 0; i < seen.size(); ++i) {
          ASSERT_EQ(seen[i], item(start + static_cast<int>(i)));
        }
      }
    });
  }

  List<std::string> working;
  int next = 0, first = 0;
  for (int round = 0; round < kRounds; ++round) {
    working.push_back(item(next++));
    if (round % 3 == 2) {
      // Unpublished first: once the readers' copies are gone the writer holds
      // the only one and changes the elements in place.
      {
        MutexLock lock(shared.mu);
        shared.published.reset();
      }
      // Readers still reading let go during these appends, without taking
      // the lock again: the writer finds itself the only holder and changes
      // storage they were reading.
      for (int more = 0; more < 16; ++more) working.push_back(item(next++));
      working.erase(working.begin());
      ++first;
      working[0] = item(first);
    }
    MutexLock lock(shared.mu);
    shared.published = working;
  }
  {
    MutexLock lock(shared.mu);
    shared.done = true;
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(working.front(), item(first));
  EXPECT_EQ(working.size(), static_cast<std::size_t>(next - first));
}

}  // namespace
}  // namespace lumakor
