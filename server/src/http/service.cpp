#include "http/service.h"

#include <cassert>

#include "http/guard.h"

namespace lumakor::http {

Service::Service(std::vector<Route> routes, Handler fallback)
    : router_(std::move(routes)), fallback_(std::move(fallback)) {}

Dispatch Service::dispatch(Request& request) const {
  if (auto refusal = guardRequest(request)) return Dispatch{std::move(refusal)};
  if (auto canonical = canonicalPath(request.path())) {
    Response redirect;
    redirect.status = 301;
    redirect.headers.set("Location", redirectTarget(*canonical, request.rawQuery()));
    stampGuardHeaders(request, redirect.headers);
    return Dispatch{std::move(redirect)};
  }
  if (const Route* route = router_.match(request)) return Dispatch{std::nullopt, &route->handler, route->mayBlock};
  // The catch-all serves files from disk.
  return Dispatch{std::nullopt, &fallback_, true};
}

Response Service::run(const Dispatch& dispatch, const Request& request) const {
  assert(dispatch.handler != nullptr);
  Response response = (*dispatch.handler)(request);
  stampGuardHeaders(request, response.headers);
  return response;
}

Response Service::handle(Request request) const {
  Dispatch dispatched = dispatch(request);
  if (dispatched.answer) return std::move(*dispatched.answer);
  return run(dispatched, request);
}

}  // namespace lumakor::http
