/*
 * Answers a request in a fixed order: the guard, then a redirect to the canonical path, then the
 * route table, then the catch-all. dispatch only decides, putting either a finished answer or a
 * handler pointer into a Dispatch. answerReady and run then produce the answer from that Dispatch,
 * and both add the guard's headers. handle runs dispatch and run back to back.
 */
#include "http/service.h"

#include <cassert>
#include <exception>
#include <string>

#include "http/guard.h"
#include "http/respond.h"
#include "support/log.h"

namespace lumakor::http {

Service::Service(std::vector<Route> routes, Handler fallback)
    : router_(std::move(routes)), fallback_(std::move(fallback)) {}

Dispatch Service::dispatch(Request& request) const {
  // A refusal ends the request before the path is looked at, so a refused request is never
  // redirected or routed.
  if (auto refusal = guardRequest(request)) return Dispatch{std::move(refusal)};
  if (auto canonical = canonicalPath(request.path())) {
    Response redirect;
    redirect.status = 301;
    // The redirect keeps the raw query, so a request with a query is sent to the same query on the
    // canonical path.
    redirect.headers.set("Location", redirectTarget(*canonical, request.rawQuery()));
    stampGuardHeaders(request, redirect.headers);
    return Dispatch{std::move(redirect)};
  }
  // An unset ready handler is passed on as nullptr, so answerReady only has to check the pointer.
  if (const Route* route = router_.match(request)) {
    return Dispatch{std::nullopt, &route->handler, route->ready ? &route->ready : nullptr, route->placement};
  }
  // The catch-all serves files from disk.
  return Dispatch{std::nullopt, &fallback_, nullptr, Placement::read};
}

std::optional<Response> Service::answerReady(const Dispatch& dispatch, const Request& request) const {
  if (dispatch.ready == nullptr) return std::nullopt;
  std::optional<Response> response;
  try {
    response = (*dispatch.ready)(request);
  } catch (const std::exception&) {
    return std::nullopt;  // the handler, which runs next, answers the failure
  }
  // The guard's headers are stamped only when there is an answer; with none, run answers and
  // stamps them.
  if (response) stampGuardHeaders(request, response->headers);
  return response;
}

Response Service::run(const Dispatch& dispatch, const Request& request) const {
  assert(dispatch.handler != nullptr);
  Response response;
  try {
    response = (*dispatch.handler)(request);
  } catch (const std::exception& failure) {
    // Whatever the handler did, the client is told, rather than left with a
    // closed connection; a change that threw changed nothing.
    logLine(request.method + " " + std::string(request.path()) + " failed: " + failure.what());
    response = fail(500, kInternalErrorCode, kInternalErrorMessage);
  }
  stampGuardHeaders(request, response.headers);
  return response;
}

Response Service::handle(Request request) const {
  Dispatch dispatched = dispatch(request);
  // handle never calls answerReady, so a route's ready handler is skipped here and its handler
  // answers.
  if (dispatched.answer) return std::move(*dispatched.answer);
  return run(dispatched, request);
}

}  // namespace lumakor::http
