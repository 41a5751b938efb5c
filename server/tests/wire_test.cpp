/*
 * Tests how the wire layer writes response heads and refusals and reads a declared Content-Length.
 * The head helper removes the Date line so that whole heads can be compared. Length and transfer
 * headers come from the Framing rather than from the response, and a header value that holds CR LF
 * is left out.
 */
#include "http/wire.h"

#include <gtest/gtest.h>

namespace lumakor {
namespace {

std::string head(const http::Response& response, const http::Framing& framing) {
  std::string out;
  http::appendResponseHead(out, response, framing);
  // The date changes; everything else is fixed.
  std::size_t date = out.find("Date: ");
  // Erases from "Date: " through its CR LF; the +2 covers those two bytes.
  return out.erase(date, out.find("\r\n", date) + 2 - date);
}

TEST(Wire, HeadsCarryTheServersOwnFraming) {
  using Kind = http::Framing::Kind;
  http::Response json;
  json.headers.set("Content-Type", "application/json; charset=utf-8");
  json.headers.set("Content-Length", "999");            // replaced by the framing
  json.headers.set("X-Split", "a\r\nSet-Cookie: x=1");  // dropped: it would split the head
  http::Response notModified;
  notModified.status = 304;
  notModified.headers.set("Last-Modified", "Sat, 24 Oct 2026 04:32:00 GMT");
  struct Case {
    const http::Response* response;
    http::Framing framing;
    const char* head;
  };
  // Framing fields are kind, length and then two flags. The first flag adds Connection: close and
  // the second adds keep-alive, while a 304 gets no Content-Length.
  const Case cases[] = {
      {&json,
       {Kind::length, 12},
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 12\r\n\r\n"},
      {&json,
       {Kind::chunked, 0, true},
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nTransfer-Encoding: chunked\r\n"
       "Connection: close\r\n\r\n"},
      {&json,
       {Kind::untilClose, 0, true, false},
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n\r\n"},
      {&json,
       {Kind::length, 0, false, true},
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 0\r\n"
       "Connection: keep-alive\r\n\r\n"},
      {&notModified,
       {Kind::length, 0},
       "HTTP/1.1 304 Not Modified\r\nLast-Modified: Sat, 24 Oct 2026 04:32:00 GMT\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(head(*c.response, c.framing), c.head);
}

TEST(Wire, PlainRefusalsCloseTheConnection) {
  std::string refusal = http::plainRefusal(431);
  EXPECT_EQ(refusal.substr(0, refusal.find("\r\n")), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_NE(refusal.find("\r\nConnection: close\r\n"), std::string::npos);
  // 35 is the body's byte count: the code, a space and the reason phrase.
  EXPECT_NE(refusal.find("\r\nContent-Length: 35\r\n"), std::string::npos);
  EXPECT_EQ(refusal.substr(refusal.find("\r\n\r\n") + 4), "431 Request Header Fields Too Large");
}

TEST(Wire, DeclaredLengthOfAStream) {
  http::Response response;
  EXPECT_EQ(http::declaredLength(response), std::nullopt);
  // Only plain digits are accepted, so an empty value, a sign, trailing letters or a leading space
  // each give nullopt.
  for (const char* bad : {"", "-1", "12x", " 12"}) {
    response.headers.set("Content-Length", bad);
    EXPECT_EQ(http::declaredLength(response), std::nullopt) << bad;
  }
  response.headers.set("Content-Length", "4096");
  EXPECT_EQ(http::declaredLength(response), 4096u);
}

}  // namespace
}  // namespace lumakor
