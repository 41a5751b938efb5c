#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_check.h"

namespace lumakor {
namespace {

namespace fs = std::filesystem;

// Every kept fuzz input, seed or regression, replayed through the checks of
// its target: a finding once fixed stays fixed without the fuzzer.
TEST(FuzzCorpus, EveryKeptInputPassesItsTarget) {
  const fs::path fuzzDir = fs::path(LUMAKOR_SOURCE_DIR) / "fuzz";
  ASSERT_FALSE(fuzz::targets().empty());
  for (const fuzz::Target& target : fuzz::targets()) {
    std::size_t replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
      const fs::path dir = fuzzDir / kind / target.name;
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        try {
          target.run(bytes.str());
        } catch (const fuzz::CheckFailure& failure) {
          ADD_FAILURE() << entry.path() << ": " << failure.what();
        }
        ++replayed;
      }
    }
    EXPECT_GT(replayed, 0u) << "no kept inputs for " << target.name;
  }
}

}  // namespace
}  // namespace lumakor
