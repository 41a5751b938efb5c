#pragma once

#include <memory>
#include <string>

#include "support/error.h"

namespace lumakor {

// CameraCatalog is the read-only reference catalog of camera models.
struct CameraCatalog {};

// loadCameraCatalog reads and checks the catalog file at `path`.
Result<std::shared_ptr<const CameraCatalog>> loadCameraCatalog(const std::string& path);

}  // namespace lumakor
