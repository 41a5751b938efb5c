#include "http/guard.h"

#include <algorithm>
#include <array>

#include "http/respond.h"
#include "text/text.h"

namespace lumakor::http {

namespace {

// Comparisons are exact: a host without its port, on another port or in
// another letter case is not the demo's.
constexpr std::array<std::string_view, 3> kAllowedHosts = {"127.0.0.1:8090", "localhost:8090", "10.0.2.2:8090"};
constexpr std::array<std::string_view, 6> kAllowedOrigins = {"http://localhost:4173", "http://localhost:5173",
                                                             "http://localhost:8090", "http://127.0.0.1:4173",
                                                             "http://127.0.0.1:5173", "http://127.0.0.1:8090"};

// The request headers a browser may announce in a preflight, after lowering
// their case and trimming: the JSON body's type, and the precondition of a
// change (If-Match), which the API takes from any admitted origin.
constexpr std::array<std::string_view, 2> kPreflightHeaders = {"content-type", "if-match"};

constexpr std::string_view kStrictPolicy = "default-src 'none'; frame-ancestors 'none'";

// The fixed security headers, put on every answer before anything is decided.
struct FixedHeader {
  std::string_view name;
  std::string_view value;
};
constexpr std::array<FixedHeader, 4> kSecurityHeaders = {{
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-store"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy", kStrictPolicy},
}};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool admittedMethod(std::string_view method) { return method == "GET" || method == "POST"; }

// onlyAdmittedHeaders is true when every named header of a preflight is one
// of kPreflightHeaders; empty pieces ("Content-Type, ") are skipped.
bool onlyAdmittedHeaders(std::string_view requested) {
  while (true) {
    std::size_t comma = requested.find(',');
    std::string piece = text::toLower(text::trimSpace(requested.substr(0, comma)));
    if (!piece.empty() && !oneOf(kPreflightHeaders, piece)) return false;
    if (comma == std::string_view::npos) return true;
    requested.remove_prefix(comma + 1);
  }
}

void stamp(Headers& headers, std::string_view allowOrigin) {
  for (const auto& header : kSecurityHeaders) {
    if (!headers.has(header.name)) headers.add(header.name, header.value);
  }
  headers.add("Vary", "Origin");
  if (allowOrigin.empty()) return;
  headers.set("Access-Control-Allow-Origin", allowOrigin);
  // A page of another admitted origin reads the tag it sends back as If-Match.
  if (headers.has("ETag")) headers.set("Access-Control-Expose-Headers", "ETag");
}

// refuse answers with the error envelope; `allowOrigin` is the origin once
// it has been admitted.
Response refuse(int status, std::string_view code, std::string_view message, std::string_view allowOrigin = {}) {
  Response response = fail(status, code, message);
  stamp(response.headers, allowOrigin);
  return response;
}

constexpr std::string_view kMethodNotAllowed = "Method is not allowed";

}  // namespace

bool allowedOrigin(std::string_view origin) { return oneOf(kAllowedOrigins, origin); }

std::optional<Response> guardRequest(const Request& request) {
  const Headers& headers = request.headers;
  if (!oneOf(kAllowedHosts, headers.get("Host"))) {
    return refuse(403, "host_not_allowed", "Only the local demo host is allowed");
  }
  std::string_view origin = headers.get("Origin");
  if (!origin.empty() && !allowedOrigin(origin)) {
    return refuse(403, "origin_not_allowed", "Origin is not allowed");
  }
  if (headers.get("Sec-Fetch-Site") == "cross-site") {
    return refuse(403, "cross_site_request", "Cross-site requests are not allowed");
  }

  if (request.method == "OPTIONS") {
    if (origin.empty()) return refuse(400, "origin_required", "Preflight requires Origin");
    if (!admittedMethod(headers.get("Access-Control-Request-Method"))) {
      return refuse(405, "method_not_allowed", kMethodNotAllowed, origin);
    }
    if (!onlyAdmittedHeaders(headers.get("Access-Control-Request-Headers"))) {
      return refuse(403, "header_not_allowed", "Header is not allowed", origin);
    }
    Response preflight;
    preflight.status = 204;
    preflight.headers.set("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    preflight.headers.set("Access-Control-Allow-Headers", "Content-Type, If-Match");
    stamp(preflight.headers, origin);
    return preflight;
  }

  if (!headers.get("X-Tenant-ID").empty() || (!request.rawQuery().empty() && request.query().has("tenantId"))) {
    return refuse(400, "tenant_not_supported", "Multi-tenant access is not implemented in the local demo", origin);
  }
  if (!admittedMethod(request.method)) return refuse(405, "method_not_allowed", kMethodNotAllowed, origin);
  return std::nullopt;
}

void stampGuardHeaders(const Request& request, Headers& headers) { stamp(headers, request.headers.get("Origin")); }

}  // namespace lumakor::http
