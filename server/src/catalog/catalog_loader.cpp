#include "catalog/catalog.h"

namespace lumakor {

// Placeholder until the loader is built: reports the catalog unavailable.
Result<std::shared_ptr<const CameraCatalog>> loadCameraCatalog(const std::string&) {
  return Error::other("reference catalog loader not built yet");
}

}  // namespace lumakor
