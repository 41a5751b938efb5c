// Writes the large benchmark state (or, with --seed, the demo seed) to the
// path given, with the service's own writer and file replacement, so that the
// server opens it as its own.
//
//   make_large_state [--seed] STATE_FILE

#include <cstdio>

#include "fixtures/large_state.h"
#include "repository/repository.h"
#include "seed/seed.h"

int main(int argc, char** argv) {
  const bool seed = argc == 3 && std::string_view(argv[1]) == "--seed";
  if (argc != 2 && !seed) {
    std::fprintf(stderr, "usage: %s [--seed] STATE_FILE\n", argv[0]);
    return 2;
  }
  const lumakor::State state = seed ? lumakor::seedState() : lumakor::bench::largeState();
  lumakor::Status written = lumakor::Repository::persist(argv[argc - 1], state);
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", written.error().message().c_str());
    return 1;
  }
  return 0;
}
