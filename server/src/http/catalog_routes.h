#pragma once

// The catalog routes apart from `application`, so that they can be called
// with any catalog, or none.

#include <memory>

#include "catalog/catalog.h"
#include "http/message.h"

namespace lumakor {

// answerDeviceCatalog answers GET /api/v1/device-catalog: counts and facets
// over the whole catalog and one page of the models that match the filter.
// A null catalog answers that none is installed.
http::Response answerDeviceCatalog(const CameraCatalog* catalog, const http::Request& request);

// answerDeviceCatalogExport answers GET /api/v1/device-catalog/export: every
// model that matches the filter, as CSV produced while it is sent. The
// response keeps the catalog alive until its body is written.
http::Response answerDeviceCatalogExport(std::shared_ptr<const CameraCatalog> catalog, const http::Request& request);

}  // namespace lumakor
