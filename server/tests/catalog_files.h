#pragma once

// Test support for the catalog: catalog texts written to a private
// temporary directory, and the catalogs shipped with the project.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

namespace lumakor::fixtures {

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

// CatalogFiles owns a temporary directory for catalog files, removed at the end.
class CatalogFiles {
 public:
  CatalogFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumakor-catalog-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~CatalogFiles() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  CatalogFiles(const CatalogFiles&) = delete;
  CatalogFiles& operator=(const CatalogFiles&) = delete;

  // write stores `text` in a new file and returns its path.
  std::string write(std::string_view text) {
    std::string path = dir_ + "/catalog-" + std::to_string(++count_) + ".json";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  Result<std::shared_ptr<const CameraCatalog>> load(std::string_view text) { return loadCameraCatalog(write(text)); }

 private:
  std::string dir_;
  int count_ = 0;
};

}  // namespace lumakor::fixtures
