/*
 * Builds the server's route table and hands it, with the static file handler for `webDir`, to an
 * `http::Service`. Each handler's member-function type picks one `RouteOf` overload, and that
 * overload decides how the route is wired. A plain read gets only a handler. A prepared read gets
 * a handler that may build its body (`Building::allowed`) and a `ready` hook that answers only
 * from a body already prepared (`Building::never`). A change is given the repository `store_` and
 * tagged `Placement::change`.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/application.h"
#include "http/respond.h"
#include "static/static_handler.h"

namespace lumakor {

namespace {

// HealthAnswer is the fixed answer of GET /api/v1/health.
struct HealthAnswer {
  std::string authentication = "not_implemented";
  std::string bind = "127.0.0.1";
  std::string faceInference = "disabled";
  std::string mode = "demo";
  bool recording = false;
  std::string status = "ok";
  std::string version = "0.1.0";

  static constexpr auto jsonFields() {
    return std::tuple{json::field("authentication", &HealthAnswer::authentication),
                      json::field("bind", &HealthAnswer::bind),
                      json::field("faceInference", &HealthAnswer::faceInference),
                      json::field("mode", &HealthAnswer::mode),
                      json::field("recording", &HealthAnswer::recording),
                      json::field("status", &HealthAnswer::status),
                      json::field("version", &HealthAnswer::version)};
  }
};
// The fields must be declared in ascending key order; adding one out of order fails the build
// here, not at run time.
static_assert(json::keysAscending<HealthAnswer>());

// health answers from one body prepared once: it is ready on every thread.
std::optional<http::Response> health(const http::Request&) {
  // A function-local static: it is built on the first call and then shared by every response. Only
  // `head` is set, so there is no clock to splice and `respondPrepared` needs no `now`.
  static const http::PreparedAnswers::Body kBody =
      std::make_shared<const http::PreparedBody>(http::PreparedBody{.head = http::respond(200, HealthAnswer{}).body});
  // Always returns an engaged optional, which is why both the handler and `ready` can use this one
  // function.
  return http::respondPrepared(200, kBody);
}

}  // namespace

std::vector<http::Route> application::routes() const {
  using Read = http::Response (application::*)(const http::Request&) const;
  using PreparedRead = std::optional<http::Response> (application::*)(const http::Request&, http::Building) const;
  using Change = http::Response (application::*)(const http::Request&, Repository&) const;
  // The placement of each route follows from the type of its handler.
  struct RouteOf {
    const application* app;
    // Each lambda captures the raw `application` pointer, so a route must not outlive the
    // application that built it.
    http::Route operator()(std::string method, std::string pattern, Read read) const {
      return {std::move(method), std::move(pattern),
              [app = app, read](const http::Request& request) { return (app->*read)(request); }};
    }
    // The handler dereferences the optional because with `allowed` the read builds a body that is
    // not ready yet. `ready` passes `never` and may return nullopt, which leaves the request to a
    // reader.
    http::Route operator()(std::string method, std::string pattern, PreparedRead read) const {
      http::Route route{std::move(method), std::move(pattern), [app = app, read](const http::Request& request) {
                          return *(app->*read)(request, http::Building::allowed);
                        }};
      route.ready = [app = app, read](const http::Request& request) {
        return (app->*read)(request, http::Building::never);
      };
      return route;
    }
    // Change handlers receive `store_` as their `Repository&`, so writes go through it rather than
    // through `repo`.
    http::Route operator()(std::string method, std::string pattern, Change change) const {
      return {std::move(method), std::move(pattern),
              [app = app, change](const http::Request& request) { return (app->*change)(request, app->store_); },
              http::Placement::change};
    }
  };
  RouteOf route{this};
  // Health is a free function, not a member, so no `RouteOf` overload fits it and its route is
  // assembled by hand.
  http::Route healthRoute{"GET", "/api/v1/health", [](const http::Request& request) { return *health(request); }};
  healthRoute.ready = health;

  std::vector<http::Route> table = {
      std::move(healthRoute),
      route("GET", "/api/v1/bootstrap", &application::bootstrap),
      route("GET", "/api/v1/device-catalog", &application::deviceCatalog),
      route("GET", "/api/v1/device-catalog/export", &application::exportDeviceCatalog),
      route("GET", "/api/v1/attendance", &application::attendance),
      route("GET", "/api/v1/attendance/export", &application::exportAttendance),
      route("GET", "/api/v1/audit", &application::auditList),
      route("POST", "/api/v1/events/{id}/review", &application::review),
      route("POST", "/api/v1/people", &application::createPerson),
      route("POST", "/api/v1/cameras", &application::createCamera),
      route("GET", "/api/v1/cameras/{id}/recording-settings", &application::getRecordingSettings),
      route("POST", "/api/v1/cameras/{id}/recording-settings", &application::saveRecordingSettings),
      route("POST", "/api/v1/cameras/{id}/motion/simulate", &application::simulateMotion),
      route("GET", "/api/v1/scenarios", &application::listScenarios),
      route("POST", "/api/v1/scenarios", &application::saveScenario),
      route("POST", "/api/v1/scenarios/{id}/simulate", &application::simulateScenario),
      route("POST", "/api/v1/scenarios/{id}/archive", &application::archiveScenario),
      route("POST", "/api/v1/scenarios/{id}/restore", &application::restoreScenario),
  };
  return table;
}

// `routes()` runs each time `handler()` is called, so every service gets a fresh table bound to
// this application.
http::Service application::handler() const { return http::Service(routes(), web::staticHandler(webDir)); }

}  // namespace lumakor
