// The lock beside the state file: the one instance that can take it sweeps
// the temporary files that a killed writer left; any other removes nothing.

#include "repository/state_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/writer.h"
#include "repository/repository.h"
#include "seed/seed.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

using testing::TempDir;

TEST(StateLock, RecognisesOnlyTheTemporaryNamesOfAWrite) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {".state-1.tmp", true},    {".state-4294967295.tmp", true}, {".state-.tmp", false},
      {".state-12a.tmp", false}, {"state-1.tmp", false},          {".state-1.tmp.bak", false},
      {".state-1.TMP", false},   {".state.lock", false},          {"demo-state.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isStateTemporaryName(c.name), c.temporary) << c.name;
}

// leaveStaleFiles puts what killed writers leave beside the state file, and
// a file of another kind that must survive.
void leaveStaleFiles(const TempDir& dir) {
  testing::writeFile(dir.file(".state-17.tmp"), "{\"version\":1,");
  testing::writeFile(dir.file(".state-4242.tmp"), "");
  testing::writeFile(dir.file("notes.tmp"), "kept");
}

TEST(StateLock, TheInstanceThatTakesTheLockSweepsStaleTemporaryFiles) {
  struct Case {
    const char* what;
    bool seeded;         // the state file exists before the open
    bool heldElsewhere;  // another instance holds the lock
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"existing file, no other instance", true, false, {}},
      {"new file, no other instance", false, false, {}},
      {"existing file, another instance running", true, true, {".state-17.tmp", ".state-4242.tmp"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("state.json");
    const std::string seedText = json::toIndentedJson(seedState());
    if (c.seeded) testing::writeFile(path, seedText);
    leaveStaleFiles(dir);

    int other = -1;
    if (c.heldElsewhere) {
      other = ::open(dir.file(".state.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(::flock(other, LOCK_SH), 0) << c.what;
    }
    auto opened = Repository::open(path);
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error().message();

    std::vector<std::string> left = testing::temporaryFiles(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(testing::readFile(dir.file("notes.tmp")), "kept") << c.what;
    // Either way the repository works on.
    EXPECT_TRUE(opened.value()->update([](State&) { return Status(); }).ok()) << c.what;
    if (other >= 0) ::close(other);
  }
}

TEST(StateLock, ASecondRepositoryOnTheDirectoryRemovesNothing) {
  TempDir dir;
  const std::string path = dir.file("state.json");
  auto first = Repository::open(path);
  ASSERT_TRUE(first.ok());
  leaveStaleFiles(dir);  // as if the first one were writing right now

  auto second = Repository::open(path);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(testing::temporaryFiles(dir.path()).size(), 2U);

  // Once the first is gone, the next one to open is alone and sweeps.
  first.value().reset();
  second.value().reset();
  auto third = Repository::open(path);
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(testing::temporaryFiles(dir.path()).empty());
}

}  // namespace
}  // namespace lumakor
