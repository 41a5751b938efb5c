/*
 * Drives the real route table of application over a freshly opened repository. It checks the
 * health answer, what falls to the catch-all, and that each API route reaches its handler with the
 * right placement. The Routes fixture opens a state file in a temporary directory, builds the
 * application on it and a Service from its handler. answer sends a request through handle and
 * completes a prepared answer with testing::whole.
 */
#include <gtest/gtest.h>

#include "api/application.h"
#include "repository/repository.h"
#include "request_builder.h"
#include "temp_dir.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

using testing::makeRequest;

// The real route table over a freshly seeded repository and a web directory
// that does not exist.
class Routes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Repository::open(dir_.file("state.json"));
    // A fatal failure in SetUp skips the test body, so no test runs against an unopened
    // repository.
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    repo_ = std::move(opened).value();
    // The web directory does not exist, so GETs outside the API find no file and get the plain 404
    // seen below.
    app_ = std::make_unique<application>(*repo_, dir_.file("no-web"), nullptr);
    service_ = std::make_unique<http::Service>(app_->handler());
  }

  // answer returns what a client receives, the body of a prepared answer included.
  http::Response answer(const char* method, const char* target) const {
    return testing::whole(service_->handle(makeRequest(method, target)));
  }

  // Members are destroyed in reverse order of declaration, so service_ goes before app_, app_
  // before repo_, and the temporary directory last.
  testing::TempDir dir_;
  std::unique_ptr<Repository> repo_;
  std::unique_ptr<application> app_;
  std::unique_ptr<http::Service> service_;
};

TEST_F(Routes, HealthAnswersTheFixedObject) {
  http::Response response = answer("GET", "/api/v1/health");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body,
            "{\"authentication\":\"not_implemented\",\"bind\":\"127.0.0.1\",\"faceInference\":\"disabled\","
            "\"mode\":\"demo\",\"recording\":false,\"status\":\"ok\",\"version\":\"0.1.0\"}\n");
  EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(response.headers.get("Cache-Control"), "no-store");
  EXPECT_EQ(response.headers.get("Vary"), "Origin");
}

// An API path with no matching route gets a JSON route_not_found 404, and so does a wrong method
// on a known API path. Other paths fall to the file side, where GET gets a plain-text 404 and POST
// a JSON 405.
TEST_F(Routes, EverythingElseFallsToTheCatchAll) {
  const std::string routeNotFound = "{\"error\":{\"code\":\"route_not_found\",\"message\":\"API route not found\"}}\n";
  struct Case {
    const char* method;
    const char* target;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"GET", "/api/v1/health/", 404, routeNotFound},
      {"POST", "/api/v1/health", 404, routeNotFound},
      {"GET", "/api/v1/events/event-exit-3/review", 404, routeNotFound},
      {"POST", "/api/v1/bootstrap", 404, routeNotFound},
      {"GET", "/api/v1/scenarios/s1/simulate", 404, routeNotFound},
      {"GET", "/api/v1/nothing", 404, routeNotFound},
      {"GET", "/api", 404, routeNotFound},
      {"POST", "/", 405, "{\"error\":{\"code\":\"method_not_allowed\",\"message\":\"Method is not allowed\"}}\n"},
      {"GET", "/", 404, "404 page not found\n"},
      {"GET", "/dashboard", 404, "404 page not found\n"},
  };
  for (const auto& c : cases) {
    http::Response response = answer(c.method, c.target);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(response.body, c.body) << c.method << " " << c.target;
  }
}

TEST_F(Routes, EveryApiRouteReachesItsHandler) {
  struct Case {
    const char* method;
    const char* target;
    bool changes;  // runs in the queue of changes; a read otherwise
  };
  // The motion simulation is a POST yet runs as a read, while scenario simulation runs as a
  // change.
  const Case cases[] = {
      {"GET", "/api/v1/health", false},
      {"GET", "/api/v1/bootstrap", false},
      {"GET", "/api/v1/device-catalog", false},
      {"GET", "/api/v1/device-catalog/export", false},
      {"GET", "/api/v1/attendance", false},
      {"GET", "/api/v1/attendance/export", false},
      {"GET", "/api/v1/audit", false},
      {"POST", "/api/v1/events/event-exit-3/review", true},
      {"POST", "/api/v1/people", true},
      {"POST", "/api/v1/cameras", true},
      {"GET", "/api/v1/cameras/cam-1/recording-settings", false},
      {"POST", "/api/v1/cameras/cam-1/recording-settings", true},
      {"POST", "/api/v1/cameras/cam-1/motion/simulate", false},
      {"GET", "/api/v1/scenarios", false},
      {"POST", "/api/v1/scenarios", true},
      {"POST", "/api/v1/scenarios/s1/simulate", true},
      {"POST", "/api/v1/scenarios/s1/archive", true},
      {"POST", "/api/v1/scenarios/s1/restore", true},
  };
  for (const auto& c : cases) {
    http::Request request = makeRequest(c.method, c.target);
    // dispatch only decides the route and placement; nothing runs until run is called.
    http::Dispatch dispatch = service_->dispatch(request);
    ASSERT_FALSE(dispatch.answer) << c.target;
    EXPECT_EQ(dispatch.placement == http::Placement::change, c.changes) << c.method << " " << c.target;
    // POST bodies are missing, so every change is refused before it starts.
    http::Response response = service_->run(dispatch, request);
    // The only check is that a handler, not the catch-all, produced the answer; any refusal it
    // gives is accepted.
    EXPECT_EQ(response.body.find("route_not_found"), std::string::npos) << c.method << " " << c.target;
  }
}

}  // namespace
}  // namespace lumakor
