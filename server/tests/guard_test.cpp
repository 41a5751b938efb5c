/*
 * Drives http::Service with small route tables to check its guard: each request is checked for
 * host, origin, cross-site fetch, preflight, tenant and method before any route runs. Refusals
 * must carry a JSON error envelope, the strict guard headers and, once the origin is accepted,
 * that origin echoed back. Admitted requests reach their route with the same headers. Preflights
 * are answered by the service even for paths with no route, an ETag is exposed only to an admitted
 * cross-origin caller, and Vary is added next to a handler's own.
 */
#include <gtest/gtest.h>

#include "http/respond.h"
#include "http/service.h"
#include "request_builder.h"

namespace lumakor {
namespace {

using testing::makeRequest;

// Every answer must carry this policy, refusals included.
constexpr const char* kStrictPolicy = "default-src 'none'; frame-ancestors 'none'";

// One path accepts GET and POST, and everything else falls to a 404 fallback. Since no refusal
// below carries the fallback code, refused requests never reach a route or the fallback.
http::Service serviceWithProbe() {
  std::vector<http::Route> routes = {
      {"GET", "/api/v1/probe", [](const http::Request&) { return http::respond(200, std::string("probe")); }},
      {"POST", "/api/v1/probe", [](const http::Request&) { return http::respond(201, std::string("posted")); }},
  };
  return http::Service(std::move(routes), [](const http::Request&) { return http::fail(404, "fallback", "fallback"); });
}

// Checks the five headers the guard sets on every answer, whatever its status.
void expectGuardHeaders(const http::Response& response, const std::string& label) {
  EXPECT_EQ(response.headers.get("X-Content-Type-Options"), "nosniff") << label;
  EXPECT_EQ(response.headers.get("Cache-Control"), "no-store") << label;
  EXPECT_EQ(response.headers.get("Referrer-Policy"), "no-referrer") << label;
  EXPECT_EQ(response.headers.get("Content-Security-Policy"), kStrictPolicy) << label;
  EXPECT_EQ(response.headers.get("Vary"), "Origin") << label;
}

TEST(Guard, RefusesInOrderWithTheErrorEnvelope) {
  struct Case {
    const char* label;
    http::Request request;
    int status;
    const char* code;
    const char* message;
    const char* allowOrigin;  // expected Access-Control-Allow-Origin, "" for none
  };
  // Order matters: a bad host wins over a bad origin, and a tenant refusal wins over a bad method.
  // Hosts must match exactly, with port and in lower case. An origin with a trailing slash is
  // refused, and an empty tenantId parameter still counts as a tenant. HEAD and a lower-case get
  // are refused as methods.
  const Case cases[] = {
      {"host without port", makeRequest("GET", "/api/v1/probe", {{"Host", "127.0.0.1"}}), 403, "host_not_allowed",
       "Only the local demo host is allowed", ""},
      {"host in capitals", makeRequest("GET", "/api/v1/probe", {{"Host", "LOCALHOST:8090"}}), 403, "host_not_allowed",
       "Only the local demo host is allowed", ""},
      {"no host", makeRequest("GET", "/api/v1/probe", {}), 403, "host_not_allowed",
       "Only the local demo host is allowed", ""},
      {"bad host beats bad origin", makeRequest("GET", "/", {{"Host", "example.test"}, {"Origin", "http://evil.test"}}),
       403, "host_not_allowed", "Only the local demo host is allowed", ""},
      {"origin with trailing slash",
       makeRequest("GET", "/api/v1/probe", {{"Host", "localhost:8090"}, {"Origin", "http://localhost:5173/"}}), 403,
       "origin_not_allowed", "Origin is not allowed", ""},
      {"cross-site", makeRequest("GET", "/api/v1/probe", {{"Host", "10.0.2.2:8090"}, {"Sec-Fetch-Site", "cross-site"}}),
       403, "cross_site_request", "Cross-site requests are not allowed", ""},
      {"preflight without origin",
       makeRequest("OPTIONS", "/api/v1/probe", {{"Host", "127.0.0.1:8090"}, {"Access-Control-Request-Method", "GET"}}),
       400, "origin_required", "Preflight requires Origin", ""},
      {"preflight for DELETE",
       makeRequest("OPTIONS", "/x",
                   {{"Host", "127.0.0.1:8090"},
                    {"Origin", "http://127.0.0.1:4173"},
                    {"Access-Control-Request-Method", "DELETE"}}),
       405, "method_not_allowed", "Method is not allowed", "http://127.0.0.1:4173"},
      {"preflight naming the tenant header",
       makeRequest("OPTIONS", "/api/v1/probe",
                   {{"Host", "127.0.0.1:8090"},
                    {"Origin", "http://127.0.0.1:4173"},
                    {"Access-Control-Request-Method", "POST"},
                    {"Access-Control-Request-Headers", "Content-Type, X-Tenant-ID"}}),
       403, "header_not_allowed", "Header is not allowed", "http://127.0.0.1:4173"},
      {"tenant header", makeRequest("GET", "/api/v1/probe", {{"Host", "127.0.0.1:8090"}, {"X-Tenant-ID", "t1"}}), 400,
       "tenant_not_supported", "Multi-tenant access is not implemented in the local demo", ""},
      {"empty tenantId parameter", makeRequest("GET", "/api/v1/probe?tenantId="), 400, "tenant_not_supported",
       "Multi-tenant access is not implemented in the local demo", ""},
      {"tenant before method", makeRequest("PUT", "/api/v1/probe?a=1&tenantId=x"), 400, "tenant_not_supported",
       "Multi-tenant access is not implemented in the local demo", ""},
      {"HEAD", makeRequest("HEAD", "/api/v1/probe"), 405, "method_not_allowed", "Method is not allowed", ""},
      {"DELETE with origin",
       makeRequest("DELETE", "/api/v1/probe", {{"Host", "127.0.0.1:8090"}, {"Origin", "http://localhost:8090"}}), 405,
       "method_not_allowed", "Method is not allowed", "http://localhost:8090"},
      {"lower-case get", makeRequest("get", "/api/v1/probe"), 405, "method_not_allowed", "Method is not allowed", ""},
  };
  http::Service service = serviceWithProbe();
  for (const auto& c : cases) {
    http::Response response = service.handle(c.request);
    EXPECT_EQ(response.status, c.status) << c.label;
    // The envelope is exact JSON text with a trailing newline, so the field order and the messages
    // are fixed.
    EXPECT_EQ(response.body, std::string(R"({"error":{"code":")") + c.code + R"(","message":")" + c.message + "\"}}\n")
        << c.label;
    EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8") << c.label;
    // The origin is echoed on a 405 once host and origin have passed, but never when the host or
    // origin itself is refused.
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), c.allowOrigin) << c.label;
    // Method refusals carry no Allow header.
    EXPECT_FALSE(response.headers.has("Allow")) << c.label;
    expectGuardHeaders(response, c.label);
  }
}

TEST(Guard, AdmitsLocalRequestsAndEchoesTheOrigin) {
  struct Case {
    http::Request request;
    int status;
    const char* allowOrigin;
  };
  const Case cases[] = {
      {makeRequest("GET", "/api/v1/probe", {{"Host", "localhost:8090"}, {"Origin", "http://localhost:5173"}}), 200,
       "http://localhost:5173"},
      {makeRequest("GET", "/api/v1/probe",
                   {{"Host", "127.0.0.1:8090"}, {"Origin", ""}, {"Sec-Fetch-Site", "same-site"}}),
       200, ""},
      {makeRequest("POST", "/api/v1/probe",
                   {{"Host", "10.0.2.2:8090"}, {"Sec-Fetch-Site", "none"}, {"X-Tenant-ID", ""}}),
       201, ""},
  };
  http::Service service = serviceWithProbe();
  for (const auto& c : cases) {
    http::Response response = service.handle(c.request);
    EXPECT_EQ(response.status, c.status) << c.request.target;
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), c.allowOrigin);
    expectGuardHeaders(response, c.request.target);
  }
}

// Preflights get 204 for any path, even one without a route. The allowed header list is fixed
// whatever is asked for. Requested names are matched case-insensitively with spaces and empty
// items skipped, and If-Match is allowed.
TEST(Guard, AnswersPreflightsItself) {
  struct Case {
    const char* target;
    const char* requestedHeaders;
  };
  const Case cases[] = {
      {"/api/v1/probe", "Content-Type, "},
      {"/anything/at/all", ""},
      {"/api/v1/probe", " content-type ,,CONTENT-TYPE"},
      {"/api/v1/probe", "Content-Type, If-Match"},
  };
  http::Service service = serviceWithProbe();
  for (const auto& c : cases) {
    http::Response response = service.handle(makeRequest("OPTIONS", c.target,
                                                         {{"Host", "127.0.0.1:8090"},
                                                          {"Origin", "http://127.0.0.1:4173"},
                                                          {"Access-Control-Request-Method", "POST"},
                                                          {"Access-Control-Request-Headers", c.requestedHeaders}}));
    EXPECT_EQ(response.status, 204) << c.requestedHeaders;
    EXPECT_EQ(response.body, "");
    // Only methods are listed here; DELETE and HEAD are refused above.
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Headers"), "Content-Type, If-Match");
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "http://127.0.0.1:4173");
    // No credentials or cache lifetime are granted to a preflight.
    EXPECT_FALSE(response.headers.has("Access-Control-Allow-Credentials"));
    EXPECT_FALSE(response.headers.has("Access-Control-Max-Age"));
    expectGuardHeaders(response, c.requestedHeaders);
  }
}

// The guard adds Access-Control-Expose-Headers only when the answer has an ETag and the request
// came with an admitted Origin.
TEST(Guard, ExposesAnEntityTagToAnAdmittedOrigin) {
  std::vector<http::Route> routes = {{"GET", "/t", [](const http::Request&) {
                                        http::Response response = http::respond(200, std::string("tagged"));
                                        response.headers.set("ETag", R"("t1")");
                                        return response;
                                      }}};
  http::Service service(std::move(routes), [](const http::Request&) { return http::fail(404, "fallback", "x"); });
  struct Case {
    const char* target;
    const char* origin;
    const char* exposed;
  };
  const Case cases[] = {
      {"/t", "http://localhost:5173", "ETag"},
      {"/t", "", ""},                           // same origin: nothing to expose
      {"/other", "http://localhost:5173", ""},  // an answer without a tag
  };
  for (const auto& c : cases) {
    http::Response response =
        service.handle(makeRequest("GET", c.target, {{"Host", "127.0.0.1:8090"}, {"Origin", c.origin}}));
    EXPECT_EQ(response.headers.get("Access-Control-Expose-Headers"), c.exposed) << c.target << " " << c.origin;
  }
}

TEST(Guard, VaryIsAddedToTheHandlersOwn) {
  std::vector<http::Route> routes = {{"GET", "/v", [](const http::Request&) {
                                        http::Response response;
                                        response.headers.add("Vary", "Accept");
                                        return response;
                                      }}};
  // The fallback returns a default Response, so the only Vary headers are the handler's and the
  // guard's.
  http::Service service(std::move(routes), [](const http::Request&) { return http::Response{}; });
  http::Response response = service.handle(makeRequest("GET", "/v"));
  int varies = 0;
  // Counting entries rather than reading one value shows that the guard appends a second Vary
  // instead of replacing or joining the handler's.
  for (const auto& header : response.headers) varies += header.name == "Vary";
  EXPECT_EQ(varies, 2);
}

}  // namespace
}  // namespace lumakor
