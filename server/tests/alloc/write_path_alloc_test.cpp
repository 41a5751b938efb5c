// Every allocation of a change may fail, and whichever does, the change is
// either whole in memory and in the file or in neither: nothing after the
// file is renamed into place may fail. The test makes the n-th allocation of
// one change throw, for every n until the change goes through, and checks
// memory, the file and the change after each.
//
// It replaces the global operator new of this test binary, which is why it
// is a binary of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "json/writer.h"
#include "model/state.h"
#include "motion/recording_settings.h"
#include "repository/file_system.h"
#include "repository/repository.h"
#include "scenario_samples.h"
#include "seed/seed.h"
#include "temp_dir.h"

namespace {

// The allocations of the calling thread still to go before one fails; -1
// when none is to fail. Other threads (the repository's own) allocate freely.
thread_local long allocationsBeforeFailure = -1;

void* allocate(std::size_t size) {
  if (allocationsBeforeFailure == 0) {
    allocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The library's temporary buffers (std::stable_sort) ask for memory without
// exceptions; they come from the same allocator as the rest, so that every
// delete below frees what it is given with the function that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace lumakor {
namespace {

// The real file system without the flushes, which make no difference to
// what is in memory and would only slow the thousands of writes down.
class UnflushedFileSystem : public FileSystem {
 public:
  int sync(int) const override { return 0; }
  int syncDirectory(const char*) const override { return 0; }
};

struct Change {
  const char* what;
  std::function<Status(Repository&)> run;
};

TEST(WritePathAllocations, AChangeIsWholeInMemoryAndFileOrInNeither) {
  testing::TempDir dir;
  const std::string path = dir.file("state.json");
  // The demo data with fewer events, still enough for their list's text to
  // be reused from one write to the next, so that each attempt stays quick.
  State initial = seedState();
  initial.events = List<Event>(std::vector<Event>(initial.events.begin(), initial.events.begin() + 80));
  const std::string reviewed = initial.events[5].id;
  const char* decision = initial.events[5].reviewStatus == "confirmed" ? "dismiss" : "confirm";
  testing::writeFile(path, json::toIndentedJson(initial));
  UnflushedFileSystem fs;
  auto opened = Repository::open(path, fs);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  std::unique_ptr<Repository> repo = std::move(opened).value();

  // Changes that take each path of the write: events with a new digest and
  // a spare copy, a list appended to in place, cameras with their default
  // settings filled in for the view, and the scenario lists.
  RecordingSettings settings = defaultRecordingSettings();
  settings.mode = "continuous";
  const Change changes[] = {
      {"review", [&](Repository& r) { return r.review(reviewed, decision).status(); }},
      {"person", [](Repository& r) { return r.addPerson({.name = "Анна", .department = "Склад"}).status(); }},
      {"recording settings", [&](Repository& r) { return r.saveRecordingSettings("site-north-camera-2", settings); }},
      {"scenario",
       [](Repository& r) {
         Scenario s = samples::scenario();
         s.cameraId = "site-north-camera-1";
         return r.saveScenario(s).status();
       }},
  };
  // The change that follows each failed one, which must go through and
  // leave the file as memory shows it.
  auto next = [](Repository& r) { return r.addPerson({.name = "Борис", .department = "Охрана"}).status(); };

  for (const Change& change : changes) {
    bool applied = false;
    long failures = 0;
    for (long n = 0; !applied; ++n) {
      const std::shared_ptr<const State> before = repo->snapshot();
      const std::string fileBefore = testing::readFile(path);
      Status outcome;
      bool threw = false;
      allocationsBeforeFailure = n;
      try {
        outcome = change.run(*repo);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      allocationsBeforeFailure = -1;
      applied = !threw && outcome.ok();
      if (applied) break;
      ++failures;
      ASSERT_EQ(repo->snapshot(), before) << change.what << ", allocation " << n;
      ASSERT_EQ(testing::readFile(path), fileBefore) << change.what << ", allocation " << n;
      Status after = next(*repo);
      ASSERT_TRUE(after.ok()) << change.what << ", allocation " << n << ": " << after.error().message();
      // A fresh start on the file shows what the repository shows.
      auto reopened = Repository::open(dir.file("state.json"), fs);
      ASSERT_TRUE(reopened.ok()) << reopened.error().message();
      ASSERT_EQ(*reopened.value()->snapshot(), *repo->snapshot()) << change.what << ", allocation " << n;
    }
    EXPECT_GT(failures, 0) << change.what << " allocated nothing";
    std::printf("  %s: %ld allocations, each made to fail once\n", change.what, failures);
  }
}

}  // namespace
}  // namespace lumakor
