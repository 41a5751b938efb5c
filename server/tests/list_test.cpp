#include "support/list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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

// A copy read on another thread, then let go, while the owner waits to
// change the storage that it then holds alone. The two threads meet through
// a relaxed flag, which orders nothing: only the list's own release (letting
// go) and acquire (finding itself the only holder) order the reads before
// the owner's writes. So the ThreadSanitizer build (make test-tsan) reports
// a weakened ordering on every run, not only when the timing happens to
// expose it.
TEST(List, TheOwnerChangesWhatACopyOnAnotherThreadReadOnlyAfterItLetGo) {
  auto item = [](int n) { return "element number " + std::to_string(n) + " of the list under test"; };
  struct Change {
    const char* what;
    std::function<void(List<std::string>&)> apply;
    std::vector<std::string> after;
  };
  const Change changes[] = {
      {"overwrite", [&](List<std::string>& list) { list[0] = item(9); }, {item(9), item(1), item(2)}},
      {"erase", [](List<std::string>& list) { list.erase(list.begin()); }, {item(1), item(2)}},
      {"append", [&](List<std::string>& list) { list.push_back(item(3)); }, {item(0), item(1), item(2), item(3)}},
      {"reserve", [](List<std::string>& list) { list.reserve(64); }, {item(0), item(1), item(2)}},
  };
  for (const Change& change : changes) {
    List<std::string> owner;
    owner.reserve(4);
    for (int i = 0; i < 3; ++i) owner.push_back(item(i));
    std::atomic<bool> letGo = false;
    std::thread reader([copy = owner, &letGo]() mutable {
      std::size_t length = 0;
      for (const std::string& text : std::as_const(copy)) length += text.size();
      EXPECT_GT(length, 0u);
      copy.reset();
      letGo.store(true, std::memory_order_relaxed);
    });
    while (!letGo.load(std::memory_order_relaxed)) std::this_thread::yield();
    change.apply(owner);
    reader.join();
    EXPECT_EQ(elements(owner), change.after) << change.what;
  }
}

// Fragile throws from the construction that `constructionsLeft` counts down
// to; moves never throw, as a string's do not.
struct Fragile {
  static inline int constructionsLeft = -1;  // below zero: never throws
  std::string text;

  explicit Fragile(std::string t) : text(std::move(t)) { countDown(); }
  Fragile(const Fragile& other) : text(other.text) { countDown(); }
  Fragile(Fragile&&) noexcept = default;
  Fragile& operator=(const Fragile&) = default;
  Fragile& operator=(Fragile&&) noexcept = default;
  ~Fragile() = default;
  bool operator==(const Fragile&) const = default;

  static void countDown() {
    if (constructionsLeft >= 0 && constructionsLeft-- == 0) throw std::runtime_error("construction refused");
  }
};

// Whichever construction throws, in whichever way the list changes (in
// place behind a copy, alone with or without room, detaching from a copy),
// the list and its copy are left as they were, and the list still works.
// The sanitizer build checks that nothing leaks or is destroyed twice.
TEST(List, AThrowingConstructionLeavesTheListAsItWas) {
  using Step = std::function<void(List<Fragile> & list, List<Fragile> & copy)>;
  const std::pair<const char*, Step> setUps[] = {
      {"alone without room", [](List<Fragile>&, List<Fragile>&) {}},
      {"alone with room", [](List<Fragile>& list, List<Fragile>&) { list.reserve(8); }},
      {"copied without room", [](List<Fragile>& list, List<Fragile>& copy) { copy = list; }},
      {"copied with room",
       [](List<Fragile>& list, List<Fragile>& copy) {
         list.reserve(8);
         copy = list;
       }},
      {"copied, the copy appended in place",
       [](List<Fragile>& list, List<Fragile>& copy) {
         list.reserve(8);
         copy = list;
         copy.emplace_back("copy's");
       }},
  };
  const std::pair<const char*, Step> changes[] = {
      {"append", [](List<Fragile>& list, List<Fragile>&) { list.emplace_back("new"); }},
      {"overwrite", [](List<Fragile>& list, List<Fragile>&) { list[1] = Fragile("new"); }},
      {"erase", [](List<Fragile>& list, List<Fragile>&) { list.erase(std::as_const(list).begin()); }},
      {"reserve", [](List<Fragile>& list, List<Fragile>&) { list.reserve(16); }},
  };
  auto texts = [](const List<Fragile>& list) {
    std::vector<std::string> out;
    for (const Fragile& f : list) out.push_back(f.text);
    return out;
  };
  for (const auto& [setUpName, setUp] : setUps) {
    for (const auto& [changeName, change] : changes) {
      const std::string what = std::string(changeName) + ", " + setUpName;
      for (int failAt = 0;; ++failAt) {
        ASSERT_LT(failAt, 10) << what << ": never stopped throwing";
        Fragile::constructionsLeft = -1;
        List<Fragile> list(std::vector<Fragile>{Fragile("a"), Fragile("b"), Fragile("c")});
        List<Fragile> copy;
        setUp(list, copy);
        const std::vector<std::string> before = texts(list);
        const std::vector<std::string> copyBefore = texts(copy);
        Fragile::constructionsLeft = failAt;
        bool threw = false;
        try {
          change(list, copy);
        } catch (const std::runtime_error&) {
          threw = true;
        }
        Fragile::constructionsLeft = -1;
        if (!threw) break;
        EXPECT_EQ(texts(list), before) << what << ", construction " << failAt;
        EXPECT_EQ(texts(copy), copyBefore) << what << ", construction " << failAt;
        list.emplace_back("after");
        copy.emplace_back("copy after");
        std::vector<std::string> expected = before;
        expected.push_back("after");
        EXPECT_EQ(texts(list), expected) << what << ", construction " << failAt;
      }
    }
  }
}

}  // namespace
}  // namespace lumakor
