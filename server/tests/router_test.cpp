/*
 * Tests the router and the canonical-path rules of the HTTP service over a small route table whose
 * handlers echo their name and the decoded id. dispatch picks a route and its placement and may
 * carry an immediate answer; run then calls the chosen handler. handle does both and answers a
 * non-canonical path with a redirect. redirectTarget, canonicalPath and validRequestTarget are
 * checked on their own.
 */
#include "http/router.h"

#include <gtest/gtest.h>

#include "http/respond.h"
#include "http/service.h"
#include "request_builder.h"

namespace lumakor {
namespace {

using testing::makeRequest;

// Each route answers with its own name and the id it was handed; the
// fallback answers "fallback".
http::Handler answerWith(std::string name) {
  // The lambda captures name by value, so each handler keeps its copy after answerWith returns. A
  // route without {id} yields an empty pathValue, hence "health:".
  return [name](const http::Request& request) {
    http::Response response;
    response.body = name + ":" + request.pathValue("id");
    return response;
  };
}

// Only routes marked Placement::change run as changes. Unmarked routes and the fallback are reads,
// as the placement test shows.
http::Service patternService() {
  std::vector<http::Route> routes = {
      {"GET", "/api/v1/health", answerWith("health")},
      {"POST", "/api/v1/events/{id}/review", answerWith("review"), http::Placement::change},
      {"GET", "/api/v1/cameras/{id}/recording-settings", answerWith("get-settings")},
      {"POST", "/api/v1/cameras/{id}/recording-settings", answerWith("save-settings"), http::Placement::change},
  };
  return http::Service(std::move(routes), answerWith("fallback"));
}

TEST(Router, MatchesMethodAndDecodedSegments) {
  struct Case {
    const char* method;
    const char* target;
    const char* answer;
  };
  // Segments are percent-decoded before comparison and before the id is handed out. So %2F inside
  // an id stays in one segment and becomes a slash. A trailing slash or an extra segment matches
  // no route and reaches the fallback.
  const Case cases[] = {
      {"GET", "/api/v1/health", "health:"},
      {"GET", "/api/v1/health?x=1", "health:"},
      {"GET", "/api/v1/%68ealth", "health:"},   // literal compared after decoding
      {"GET", "/api/v1/health/", "fallback:"},  // trailing slash kept: no route
      {"POST", "/api/v1/health", "fallback:"},  // method mismatch falls to the catch-all
      {"GET", "/api/v1/events/e1/review", "fallback:"},
      {"POST", "/api/v1/events/e1/review", "review:e1"},
      {"POST", "/api/v1/events/a%2Fb%20c/review", "review:a/b c"},  // one segment, decoded
      {"POST", "/api/v1/events/%D1%8F/review", "review:\xD1\x8F"},
      {"POST", "/api/v1/events/a+b/review", "review:a+b"},  // "+" is not a space in a path
      {"POST", "/api/v1/events/e1/extra/review", "fallback:"},
      {"GET", "/api/v1/cameras/cam-1/recording-settings", "get-settings:cam-1"},
      {"POST", "/api/v1/cameras/cam-1/recording-settings", "save-settings:cam-1"},
      {"GET", "/", "fallback:"},
  };
  http::Service service = patternService();
  for (const auto& c : cases) {
    http::Request request = makeRequest(c.method, c.target);
    http::Dispatch dispatch = service.dispatch(request);
    // Every target here must reach a handler, so dispatch must not answer on its own.
    ASSERT_FALSE(dispatch.answer) << c.target;
    EXPECT_EQ(service.run(dispatch, request).body, c.answer) << c.method << " " << c.target;
  }
}

TEST(Router, ChangesGoToTheirQueueAndEverythingElseIsRead) {
  http::Service service = patternService();
  http::Request health = makeRequest("GET", "/api/v1/health");
  http::Request review = makeRequest("POST", "/api/v1/events/e1/review");
  http::Request file = makeRequest("GET", "/index.html");
  EXPECT_EQ(service.dispatch(health).placement, http::Placement::read);
  EXPECT_EQ(service.dispatch(review).placement, http::Placement::change);
  EXPECT_EQ(service.dispatch(file).placement, http::Placement::read);
}

// Dot segments, including the encoded %2e%2E, and repeated slashes are resolved, and .. never
// climbs above the root. A backslash is written as %5C in both path and query. The 301 still
// carries no-store and echoes the request's Origin in Access-Control-Allow-Origin.
TEST(Router, RedirectsToTheCanonicalPathKeepingTheQuery) {
  struct Case {
    const char* target;
    const char* location;
  };
  const Case cases[] = {
      {"//api/v1/health", "/api/v1/health"},
      {"/api//v1/health?date=2026-10-24&x", "/api/v1/health?date=2026-10-24&x"},
      {"/api/v1/./health", "/api/v1/health"},
      {"/api/v1/x/../health", "/api/v1/health"},
      {"/api/v1/x/%2e%2E/health", "/api/v1/health"},
      {"/../..", "/"},
      {"/a/b/..", "/a"},
      {"/a/.", "/a"},
      {"/a/./", "/a/"},
      {"/a//", "/a/"},
      {"/api/v1/events//review", "/api/v1/events/review"},  // an empty id is never handed out
      {"/api/v1/events/%2Fx//review?", "/api/v1/events/%2Fx/review"},
      // A browser reads a backslash as a slash: "/\evil.example" would be
      // the address of another host.
      {"/\\evil.example/.", "/%5Cevil.example"},
      {"/./\\/evil.example", "/%5C/evil.example"},
      {"/a/..//\\evil.example?to=\\x", "/%5Cevil.example?to=%5Cx"},
  };
  http::Service service = patternService();
  for (const auto& c : cases) {
    http::Response response = service.handle(
        makeRequest("POST", c.target, {{"Host", "127.0.0.1:8090"}, {"Origin", "http://localhost:4173"}}));
    EXPECT_EQ(response.status, 301) << c.target;
    EXPECT_EQ(response.headers.get("Location"), c.location) << c.target;
    EXPECT_EQ(response.headers.get("Cache-Control"), "no-store") << c.target;
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "http://localhost:4173") << c.target;
  }
}

// Leading slashes collapse to one and a missing leading slash is added, so a Location never begins
// with two slashes or a backslash. An empty query adds no question mark.
TEST(Router, RedirectTargetsStayOnThisHost) {
  struct Case {
    const char* path;
    const char* query;
    const char* target;
  };
  const Case cases[] = {
      {"/api/v1/health", "", "/api/v1/health"},
      {"/a", "x=1&y", "/a?x=1&y"},
      {"/\\evil.example", "", "/%5Cevil.example"},
      {"/\\\\evil.example\\", "q=\\", "/%5C%5Cevil.example%5C?q=%5C"},
      {"//evil.example", "", "/evil.example"},
      {"///evil.example/", "", "/evil.example/"},
      {"", "", "/"},
      {"evil.example", "", "/evil.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::redirectTarget(c.path, c.query), c.target) << c.path;
}

// nullopt means the path is already canonical. .b, ..c and %2e%2e%2e are not dot segments, and an
// encoded slash does not split a segment.
TEST(Router, CanonicalPathsStayAsTheyAre) {
  for (const char* path : {"/", "/api/v1/health", "/api/v1/health/", "/a/.b/..c/%2e%2e%2e", "/a%2F..%2Fb"}) {
    EXPECT_EQ(http::canonicalPath(path), std::nullopt) << path;
  }
}

// Only targets that start with a slash are valid; the asterisk and absolute forms are refused.
// Each % in the path must start two hex digits, while a bad escape in the query passes.
TEST(Router, ValidRequestTargets) {
  struct Case {
    const char* target;
    bool valid;
  };
  const Case cases[] = {
      {"/", true}, {"/a%20b?q=%zz", true}, {"*", false},     {"http://127.0.0.1:8090/", false},
      {"", false}, {"/a%2", false},        {"/a%zz", false},
  };
  for (const auto& c : cases) EXPECT_EQ(http::validRequestTarget(c.target), c.valid) << c.target;
}

}  // namespace
}  // namespace lumakor
