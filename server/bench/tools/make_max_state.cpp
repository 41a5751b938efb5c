// Writes the maximum state (or, with --settings-saves N, the demo seed after
// N saves of the widest recording settings) to the path given, with the
// service's own writer and file replacement, so that the server opens it as
// its own. A record that a route would refuse stops it with that refusal.
//
//   make_max_state [--settings-saves N] STATE_FILE

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fixtures/max_state.h"
#include "repository/repository.h"

int main(int argc, char** argv) {
  const bool saves = argc == 4 && std::string_view(argv[1]) == "--settings-saves";
  if (argc != 2 && !saves) {
    std::fprintf(stderr, "usage: %s [--settings-saves N] STATE_FILE\n", argv[0]);
    return 2;
  }
  lumakor::Result<lumakor::State> state =
      saves ? lumakor::bench::settingsSavesState(std::strtoull(argv[2], nullptr, 10)) : lumakor::bench::maxState();
  if (!state.ok()) {
    std::fprintf(stderr, "%s\n", state.error().message().c_str());
    return 1;
  }
  lumakor::Status written = lumakor::Repository::persist(argv[argc - 1], state.value());
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", written.error().message().c_str());
    return 1;
  }
  return 0;
}
