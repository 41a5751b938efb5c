/*
 * Checks the HTTP layer's request helpers against fixed cases: decoding a JSON body into a struct,
 * reading a date from the query, collecting If-Match tags and writing a JSON answer. Each test
 * builds requests with makeRequest, runs one helper and compares the status and the exact body
 * text. Decode cases go through echoDecision. A refused body comes back as the refusal response,
 * and an accepted one is written back by respond, which shows what decode stored.
 */
#include "http/respond.h"

#include <gtest/gtest.h>

#include "request_builder.h"

namespace lumakor {
namespace {

using testing::makeRequest;

// A two-member body whose jsonFields maps JSON names to members. The cases show that names match
// without regard to case and that any other member is refused.
struct DecisionBody {
  std::string decision;
  // Stays 0 when the body omits revision, which is why accepted cases without it echo
  // "revision":0.
  std::int64_t revision = 0;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("decision", &DecisionBody::decision),
                      json::field("revision", &DecisionBody::revision)};
  }
};

// A handler in the usual shape: decode, then answer with what was read.
http::Response echoDecision(const http::Request& request) {
  DecisionBody body;
  // decode yields a response only when it refuses. An empty optional means body was filled and the
  // handler goes on.
  if (auto refusal = http::decode(request, body)) return *refusal;
  return http::respond(200, body);
}

// Cuts the body to kBodyCaptureLimit and sets bodyTruncated separately. This lets a case present a
// cut body whose kept prefix may still hold a full object.
http::Request post(const char* contentType, std::string body, bool truncated = false) {
  http::Request request =
      makeRequest("POST", "/x", {{"Host", "127.0.0.1:8090"}, {"Content-Type", contentType}}, std::move(body));
  if (request.body.size() > http::kBodyCaptureLimit) request.body.resize(http::kBodyCaptureLimit);
  request.bodyTruncated = truncated;
  return request;
}

TEST(Decode, AcceptsOneKnownObjectAndRefusesTheRest) {
  const std::string invalid =
      R"({"error":{"code":"invalid_json","message":"Expected a valid JSON object with known fields"}})";
  const std::string notOne = R"({"error":{"code":"invalid_json","message":"Exactly one JSON object is required"}})";
  const std::string tooLarge = R"({"error":{"code":"body_too_large","message":"Request body exceeds 16 KiB"}})";
  const std::string needsJson =
      R"({"error":{"code":"json_required","message":"Content-Type must be application/json"}})";
  // One object of exactly 16384 bytes, and the same padded one byte longer.
  std::string exact = R"({"decision":")" + std::string(16384 - 15, 'a') + "\"}";
  // The prefix is 13 bytes and the closing quote and brace are 2. So exact is 16369 + 15 = 16384
  // bytes, and this body has 16384 + 15 = 16399 bytes, which post cuts to the limit and the case
  // marks as truncated.
  std::string overLimit = R"({"decision":")" + std::string(16384, 'a') + "\"}";
  struct Case {
    const char* label;
    http::Request request;
    int status;
    std::string body;
  };
  // Top-level null reads as an empty object, the last duplicate member wins, and trailing
  // whitespace is allowed. A truncated body whose kept prefix is one object followed only by
  // spaces is refused as not one object (400). A truncated body whose object runs past the limit
  // is refused as too large (413). The media type matches without case and ignores parameters.
  const Case cases[] = {
      {"empty object", post("application/json", "{}"), 200, R"({"decision":"","revision":0})"},
      {"upper-case member", post("Application/JSON; charset=utf-8", R"({"DECISION":"confirm"})"), 200,
       R"({"decision":"confirm","revision":0})"},
      {"last duplicate wins",
       post("application/json", R"({"decision":"a","decision":"b"} )"
                                "\n"),
       200, R"({"decision":"b","revision":0})"},
      {"top-level null", post("application/json", "null"), 200, R"({"decision":"","revision":0})"},
      {"exactly the limit", post("application/json", exact), 200,
       R"({"decision":")" + std::string(16384 - 15, 'a') + R"(","revision":0})"},
      {"no content type", makeRequest("POST", "/x", {{"Host", "127.0.0.1:8090"}}, "{}"), 415, needsJson},
      {"text/plain", post("text/plain", "{}"), 415, needsJson},
      {"two objects", post("application/json", R"({"decision":"confirm"}{})"), 400, notOne},
      {"trailing garbage", post("application/json", "{} x"), 400, notOne},
      {"first object ends within the limit", post("application/json", "{}" + std::string(20000, ' '), true), 400,
       notOne},
      {"over the limit", post("application/json", overLimit, true), 413, tooLarge},
      {"empty body", post("application/json", ""), 400, invalid},
      {"unknown member", post("application/json", R"({"decision":"x","extra":1})"), 400, invalid},
      {"fraction for an integer", post("application/json", R"({"revision":1.5})"), 400, invalid},
      {"array", post("application/json", "[]"), 400, invalid},
  };
  for (const auto& c : cases) {
    http::Response response = echoDecision(c.request);
    EXPECT_EQ(response.status, c.status) << c.label;
    // Every answer, refusal or success, ends in one newline, so each expected body gets one
    // appended here.
    EXPECT_EQ(response.body, c.body + "\n") << c.label;
  }
}

// An absent or empty date parameter yields the default day. Of repeated parameters the first is
// used, even when a later one is invalid. Impossible days, one-digit months, percent-encoded signs
// and full timestamps are refused with 400.
TEST(RequestedDate, DefaultsToTheDemoDayAndRefusesNonDates) {
  struct Case {
    const char* target;
    const char* date;  // "" when refused
  };
  const Case cases[] = {
      {"/r", "2026-10-24"},
      {"/r?date=", "2026-10-24"},
      {"/r?date=2024-02-29", "2024-02-29"},
      {"/r?date=2026-10-25&date=garbage", "2026-10-25"},
      {"/r?date=2026-02-30", ""},
      {"/r?date=2026-1-05", ""},
      {"/r?date=%2B2026-01-05", ""},
      {"/r?date=2026-10-24T00:00:00Z", ""},
  };
  for (const auto& c : cases) {
    std::string date;
    auto refusal = http::requestedDate(makeRequest("GET", c.target), date);
    // An empty expected date marks a refused case; it is tested by its first character.
    if (*c.date == '\0') {
      ASSERT_TRUE(refusal) << c.target;
      EXPECT_EQ(refusal->status, 400);
      EXPECT_EQ(refusal->body, "{\"error\":{\"code\":\"invalid_date\",\"message\":\"Date must be YYYY-MM-DD\"}}\n");
    } else {
      EXPECT_FALSE(refusal) << c.target;
      EXPECT_EQ(date, c.date) << c.target;
    }
  }
}

// ifMatchTags returns nullopt for no field or for "*". Otherwise it gathers the quoted strong tags
// of every If-Match field in order. Field names match without case, and a comma inside quotes
// stays in its tag. A field with no valid entry contributes nothing, so the result can be an empty
// list rather than nullopt.
TEST(IfMatch, ReadsTheStrongTagsOfEveryField) {
  using Tags = std::optional<std::vector<std::string>>;
  struct Case {
    const char* label;
    std::vector<http::Header> fields;
    Tags tags;
  };
  const Case cases[] = {
      {"no field", {}, std::nullopt},
      {"any record", {{"If-Match", "*"}}, std::nullopt},
      {"one tag", {{"If-Match", R"("a1")"}}, Tags{{R"("a1")"}}},
      {"a list, and a second field",
       {{"if-match", R"( "a" ,"b,c")"}, {"If-Match", R"("d")"}},
       Tags{{R"("a")", R"("b,c")", R"("d")"}}},
      {"the empty tag", {{"If-Match", R"("")"}}, Tags{{R"("")"}}},
      // A weak or malformed tag never matches; the list of them matches nothing.
      {"weak tag", {{"If-Match", R"(W/"a")"}}, Tags{std::vector<std::string>{}}},
      {"weak and strong", {{"If-Match", R"(W/"a", "b")"}}, Tags{{R"("b")"}}},
      {"unquoted and unterminated", {{"If-Match", R"(a, "b)"}}, Tags{std::vector<std::string>{}}},
      {"empty field", {{"If-Match", ""}}, Tags{std::vector<std::string>{}}},
  };
  for (const auto& c : cases) {
    http::Request request = makeRequest("POST", "/x");
    // Each field is added separately, so the two If-Match fields of one case both reach
    // ifMatchTags.
    for (const auto& field : c.fields) request.headers.add(field.name, field.value);
    EXPECT_EQ(http::ifMatchTags(request), c.tags) << c.label;
  }
}

TEST(Respond, WritesHtmlSafeJsonAndOneNewline) {
  http::Response response = http::respond(201, std::string("<b>&"));
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "\"\\u003cb\\u003e\\u0026\"\n");
  EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8");
}

}  // namespace
}  // namespace lumakor
