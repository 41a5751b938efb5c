#pragma once

// The helpers every handler answers with: respond writes a JSON answer, fail
// writes the error envelope, decode reads a request body strictly, and
// requestedDate reads the `date` query parameter of the report routes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"
#include "json/reader.h"
#include "json/writer.h"

namespace lumakor::http {

inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";

// The answer to a request whose handler failed unexpectedly (threw).
inline constexpr std::string_view kInternalErrorCode = "internal_error";
inline constexpr std::string_view kInternalErrorMessage = "Internal server error";

// respond answers `status` with `value` as compact JSON and one newline.
// `expectedSize`, when the caller knows about how long the answer will be,
// lets a large body be written into one allocation instead of growing.
template <class T>
Response respond(int status, const T& value, std::size_t expectedSize = 0) {
  Response response;
  response.status = status;
  response.headers.set("Content-Type", kJsonContentType);
  response.body.reserve(expectedSize);
  json::appendJson(response.body, value);
  response.body += '\n';
  return response;
}

struct ErrorDetail {
  std::string code;
  std::string message;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("code", &ErrorDetail::code), json::field("message", &ErrorDetail::message)};
  }
};

// The error envelope {"error":{"code":…,"message":…}} of every failure.
struct ErrorEnvelope {
  ErrorDetail error;
  static constexpr auto jsonFields() { return std::tuple{json::field("error", &ErrorEnvelope::error)}; }
};

// fail answers `status` with the error envelope.
Response fail(int status, std::string_view code, std::string_view message);

namespace detail {
std::optional<Response> refuseUnlessJson(const Request& request);
std::optional<Response> judgeBody(const json::ReadResult& result, std::string_view window, bool overLimit);
}  // namespace detail

// decode reads the request body strictly into `target`, a fresh record of the
// handler's body type. It returns nothing when the body was accepted, and
// otherwise the refusal (415, 413 or 400) that the handler must send as it is.
template <class T>
std::optional<Response> decode(const Request& request, T& target) {
  if (auto refusal = detail::refuseUnlessJson(request)) return refusal;
  std::string_view body = request.body;
  bool overLimit = request.bodyTruncated || body.size() > kBodyLimit;
  std::string_view window = body.substr(0, kBodyLimit);
  json::ReadResult result = json::readFirstValue(window, target, {json::UnknownMembers::refuse});
  return detail::judgeBody(result, window, overLimit);
}

// ifMatchTags reads the precondition of a request's If-Match fields (each a
// comma-separated list): nothing when there is none, or when it is "*",
// which any existing record satisfies; otherwise the strong entity tags it
// lists, quotes included. Weak tags and malformed members are left out,
// since If-Match compares strongly: a list of only those matches nothing.
std::optional<std::vector<std::string>> ifMatchTags(const Request& request);

// requestedDate sets `date` to the requested day (YYYY-MM-DD; the demo day
// when the parameter is absent or empty). It returns the 400 refusal when the
// parameter is not a valid date.
std::optional<Response> requestedDate(const Request& request, std::string& date);

}  // namespace lumakor::http
