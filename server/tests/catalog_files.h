#pragma once

// Test support for the catalog: catalog texts written to files of a private
// temporary directory, and the catalogs shipped with the project.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "temp_dir.h"

namespace lumakor::testing {

// shippedCatalogPath returns the path of a file under data/camera-catalog.
inline std::string shippedCatalogPath(std::string_view name) {
  return std::string(LUMAKOR_SOURCE_DIR) + "/../data/camera-catalog/" + std::string(name);
}

// loadShippedCatalog loads a shipped catalog, failing the test when it does not load.
inline std::shared_ptr<const CameraCatalog> loadShippedCatalog(std::string_view name) {
  auto catalog = loadCameraCatalog(shippedCatalogPath(name));
  EXPECT_TRUE(catalog.ok()) << (catalog.ok() ? "" : catalog.error().message());
  return catalog.ok() ? catalog.value() : nullptr;
}

// CatalogFiles writes catalog texts to new files of a temporary directory.
class CatalogFiles {
 public:
  // write stores `text` in a new file and returns its path.
  std::string write(std::string_view text) {
    std::string path = dir_.file("catalog-" + std::to_string(++count_) + ".json");
    writeFile(path, std::string(text));
    return path;
  }

  Result<std::shared_ptr<const CameraCatalog>> load(std::string_view text) { return loadCameraCatalog(write(text)); }

 private:
  TempDir dir_;
  int count_ = 0;
};

}  // namespace lumakor::testing
