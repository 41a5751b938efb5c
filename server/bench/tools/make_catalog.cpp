// Writes the fictional benchmark catalog (just under 64 MiB) to the path given.

#include <cstdio>

#include "fixtures/fictional_catalog.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CATALOG_FILE\n", argv[0]);
    return 2;
  }
  std::string text = lumakor::bench::fictionalCatalogJson();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
