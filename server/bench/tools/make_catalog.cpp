// Writes the fictional benchmark catalog (just under 64 MiB) to the path
// given; with --minimal, one of the shortest records the loader accepts.
//
//   make_catalog [--minimal] CATALOG_FILE

#include <cstdio>
#include <string_view>

#include "fixtures/fictional_catalog.h"

int main(int argc, char** argv) {
  const bool minimal = argc == 3 && std::string_view(argv[1]) == "--minimal";
  if (argc != 2 && !minimal) {
    std::fprintf(stderr, "usage: %s [--minimal] CATALOG_FILE\n", argv[0]);
    return 2;
  }
  const char* path = argv[argc - 1];
  std::string text = minimal ? lumakor::bench::minimalCatalogJson() : lumakor::bench::fictionalCatalogJson();
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}
