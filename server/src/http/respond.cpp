#include "http/respond.h"

#include "text/text.h"
#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor::http {

Response fail(int status, std::string_view code, std::string_view message) {
  return respond(status, ErrorEnvelope{ErrorDetail{std::string(code), std::string(message)}});
}

namespace detail {

std::optional<Response> refuseUnlessJson(const Request& request) {
  std::string_view contentType = request.headers.get("Content-Type");
  contentType = contentType.substr(0, contentType.find(';'));
  std::string mediaType = text::toLower(text::trimSpace(contentType));
  if (mediaType != "application/json") {
    return fail(415, "json_required", "Content-Type must be application/json");
  }
  return std::nullopt;
}

std::optional<Response> judgeBody(const json::ReadResult& result, std::string_view window, bool overLimit) {
  if (result.outcome == json::ReadResult::Outcome::incomplete && overLimit) {
    return fail(413, "body_too_large", "Request body exceeds 16 KiB");
  }
  if (!result.ok()) return fail(400, "invalid_json", "Expected a valid JSON object with known fields");
  // Past the first value only the end of the body may follow; a body over the
  // limit never ends within it.
  if (overLimit || !json::onlyWhitespace(window.substr(result.consumed))) {
    return fail(400, "invalid_json", "Exactly one JSON object is required");
  }
  return std::nullopt;
}

}  // namespace detail

std::optional<Response> requestedDate(const Request& request, std::string& date) {
  std::string value = request.query().get("date");
  if (value.empty()) {
    date = kDemoDay;
    return std::nullopt;
  }
  if (!parseDate(value)) return fail(400, "invalid_date", "Date must be YYYY-MM-DD");
  date = std::move(value);
  return std::nullopt;
}

}  // namespace lumakor::http
