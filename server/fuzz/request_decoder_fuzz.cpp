// The strict request decoder on arbitrary bodies, into the records that
// request bodies are made of. A body is refused only with one of the
// decoder's own answers; an accepted one must write out as JSON that the
// decoder accepts again as the same record; and reading the text in pieces,
// as the catalog loader does, must come to the same as reading it whole.

#include <functional>

#include "fuzz_check.h"
#include "http/respond.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/state.h"
#include "motion/motion_decision.h"

using namespace lumakor;

namespace {

bool isRefusal(const http::Response& answer, int status, std::string_view code, std::string_view message) {
  http::Response expected = http::fail(status, code, message);
  return answer.status == expected.status && answer.body == expected.body;
}

// cutPoints picks two places to cut the text at, from its own bytes.
std::pair<std::size_t, std::size_t> cutPoints(std::string_view text) {
  std::size_t hash = std::hash<std::string_view>{}(text);
  if (text.empty()) return {0, 0};
  std::size_t first = hash % (text.size() + 1);
  std::size_t second = first + (hash >> 32) % (text.size() - first + 1);
  return {first, second};
}

template <class T>
void decodeAs(std::string_view body) {
  http::Request request = fuzz::jsonRequest(body);
  T target;
  std::optional<http::Response> refusal = http::decode(request, target);
  if (refusal) {
    bool known = isRefusal(*refusal, 400, "invalid_json", "Expected a valid JSON object with known fields") ||
                 isRefusal(*refusal, 400, "invalid_json", "Exactly one JSON object is required") ||
                 isRefusal(*refusal, 413, "body_too_large", "Request body exceeds 16 KiB");
    fuzz::check(known, "refused with an unknown answer");
    fuzz::check(refusal->status != 413 || body.size() > http::kBodyLimit, "413 for a body within the limit");
  } else {
    fuzz::check(body.size() <= http::kBodyLimit, "accepted a body over the limit");
    std::string written = json::toJson(target);
    T again;
    fuzz::check(!http::decode(fuzz::jsonRequest(written), again), "the written record is refused");
    fuzz::check(json::toJson(again) == written, "the written record reads back differently");
  }

  // The same text read whole and in three pieces.
  std::string_view window = body.substr(0, http::kBodyLimit);
  T whole;
  json::ReadResult wholeRead = json::readFirstValue(window, whole, {json::UnknownMembers::refuse});
  T pieces;
  json::ValueReader reader(pieces, {json::UnknownMembers::refuse});
  auto [first, second] = cutPoints(window);
  // What follows the value is judged piece by piece, as the catalog loader does.
  bool trailingData = false;
  for (std::string_view piece :
       {window.substr(0, first), window.substr(first, second - first), window.substr(second)}) {
    std::size_t taken = reader.write(piece);
    trailingData = trailingData || !json::onlyWhitespace(piece.substr(taken));
  }
  json::ReadResult piecesRead = reader.finish();
  fuzz::check(wholeRead.outcome == piecesRead.outcome, "pieces and whole text differ in outcome");
  if (wholeRead.ok()) {
    fuzz::check(trailingData != json::onlyWhitespace(window.substr(wholeRead.consumed)),
                "pieces and whole text see different text after the value");
    fuzz::check(json::toJson(whole) == json::toJson(pieces), "pieces and whole text read different records");
  }
}

}  // namespace

LUMAKOR_FUZZ_TARGET(request_decoder) {
  decodeAs<Scenario>(input);
  decodeAs<RecordingSettings>(input);
  decodeAs<MotionSample>(input);
  decodeAs<Camera>(input);
  decodeAs<Event>(input);
  decodeAs<ScenarioRun>(input);
}
