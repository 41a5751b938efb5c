/*
 * Builds the inputs the benchmarks share lazily, each behind a function-local static, so it is
 * made once on first call and reused after. The temporary directory is created first, because the
 * state files and the catalog file are written into it, and its destructor removes the whole tree
 * at exit. Each repository is made by persisting a cached state to a file and then opening that
 * file.
 */
#include "bench_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixtures/fictional_catalog.h"
#include "fixtures/large_state.h"
#include "repository/repository.h"
#include "seed/seed.h"

namespace lumakor::bench {

namespace {

struct TemporaryDirectory {
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumakor-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created path;
    // without a directory no input can be written, so the run aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// repositoryWith opens a repository on a state file of `state`.
Repository& repositoryWith(const State& state, const char* name) {
  std::string path = benchDirectory() + "/" + name + ".json";
  if (!Repository::persist(path, state).ok()) std::abort();
  auto opened = openRepository(path);
  if (!opened.ok()) std::abort();
  return *std::move(opened).value().release();  // lives as long as the process
}

}  // namespace

Repository& seedRepository() {
  static Repository& repo = repositoryWith(seedBenchState(), "seed");
  return repo;
}

Repository& largeRepository() {
  static Repository& repo = repositoryWith(largeBenchState(), "large");
  return repo;
}

const State& seedBenchState() {
  static const State state = seedState();
  return state;
}

const State& largeBenchState() {
  static const State state = largeState();
  return state;
}

const std::string& benchDirectory() {
  static const TemporaryDirectory directory;
  return directory.path;
}

const std::string& catalogFilePath() {
  static const std::string path = [] {
    std::string file = benchDirectory() + "/catalog.json";
    std::string text = fictionalCatalogJson();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
  }();
  return path;
}

}  // namespace lumakor::bench
