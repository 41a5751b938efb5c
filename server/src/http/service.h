#pragma once

// Service is the whole request handler of the server: the guard in front of
// the route table, with the static handler as its catch-all. The server
// answers in two steps so that it can decide where a handler runs: dispatch
// (guard, redirect, route lookup; never blocks) and then run.

#include <optional>
#include <vector>

#include "http/message.h"
#include "http/router.h"

namespace lumakor::http {

// Dispatch is the outcome of the first step for one request: either the
// final answer (a guard refusal, the preflight answer, a redirect) or the
// handler that answers it.
struct Dispatch {
  std::optional<Response> answer;
  const Handler* handler = nullptr;
  const ReadyHandler* ready = nullptr;  // may answer on the spot, before the handler runs
  Placement placement = Placement::read;
};

class Service {
 public:
  // `routes` are the API routes; `fallback` takes every request that no
  // route fits, by method and path.
  Service(std::vector<Route> routes, Handler fallback);

  // dispatch runs the guard, redirects a non-canonical path to its canonical
  // form (keeping the query), and otherwise picks the handler, filling
  // request.pathValues.
  [[nodiscard]] Dispatch dispatch(Request& request) const;

  // answerReady gives the answer of a dispatched request when it is ready
  // without building anything, with the guard's headers; nothing otherwise.
  [[nodiscard]] std::optional<Response> answerReady(const Dispatch& dispatch, const Request& request) const;

  // run answers a dispatched request that has no final answer yet, with the
  // guard's headers on the handler's answer. A handler that throws is
  // answered 500 with the error envelope, and the failure is logged.
  [[nodiscard]] Response run(const Dispatch& dispatch, const Request& request) const;

  // handle answers a request in one step.
  [[nodiscard]] Response handle(Request request) const;

 private:
  Router router_;
  Handler fallback_;
};

}  // namespace lumakor::http
