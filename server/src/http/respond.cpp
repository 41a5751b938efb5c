/*
 * Builds the answers that handlers share: fail puts a code and a message into the error envelope,
 * refuseUnlessJson and judgeBody are the two checks decode runs on a body, and ifMatchTags and
 * requestedDate read a request's If-Match fields and its date parameter. The checks return nothing
 * when the request passes and a finished refusal otherwise, which the handler sends unchanged.
 */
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
  // Parameters after ";" are dropped and the rest is trimmed and lowercased, so "Application/JSON
  // ; charset=utf-8" passes.
  contentType = contentType.substr(0, contentType.find(';'));
  std::string mediaType = text::toLower(text::trimSpace(contentType));
  if (mediaType != "application/json") {
    return fail(415, "json_required", "Content-Type must be application/json");
  }
  return std::nullopt;
}

std::optional<Response> judgeBody(const json::ReadResult& result, std::string_view window, bool overLimit) {
  // This check comes first: an incomplete value in a window cut at the limit ran past that limit,
  // so it gets a 413 rather than the 400 below.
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

std::optional<std::vector<std::string>> ifMatchTags(const Request& request) {
  std::vector<std::string> tags;
  bool present = false;
  for (const Header& header : request.headers) {
    if (!equalsIgnoreCase(header.name, "If-Match")) continue;
    present = true;
    std::string_view rest = header.value;
    while (!rest.empty()) {
      char first = rest.front();
      if (first == ' ' || first == '\t' || first == ',') {
        rest.remove_prefix(1);
        continue;
      }
      // A "*" member discards any tags already gathered, so the value "a", * yields nothing.
      if (first == '*') return std::nullopt;
      bool weak = rest.starts_with("W/");
      if (weak) rest.remove_prefix(2);
      // For W/"x", "y" the weak tag is skipped and "y" is kept with its quotes; close is the index
      // of the closing quote.
      std::size_t close = rest.starts_with('"') ? rest.find('"', 1) : std::string_view::npos;
      if (close == std::string_view::npos) {
        // Not an entity tag: skip to the next member.
        std::size_t comma = rest.find(',');
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma);
        continue;
      }
      if (!weak) tags.emplace_back(rest.substr(0, close + 1));
      rest.remove_prefix(close + 1);
    }
  }
  // A field holding only weak or malformed members gives an empty list, which matches nothing,
  // unlike an absent field.
  if (!present) return std::nullopt;
  return tags;
}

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
