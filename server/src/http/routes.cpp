#include "http/application.h"
#include "http/respond.h"

namespace lumakor {

// Placeholder until the guard and the route table are built.
http::Handler application::handler() const {
  return [](const http::Request&) { return http::fail(501, "not_implemented", "Not implemented yet"); };
}

}  // namespace lumakor
