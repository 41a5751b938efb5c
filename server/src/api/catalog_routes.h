#pragma once

#include "catalog/catalog_query.h"
#include "http/message.h"

namespace lumakor {

// catalogParams reads the catalog filter's parameters from the query string
// of `request`, the first value of each.
CatalogParams catalogParams(const http::Request& request);

}  // namespace lumakor
