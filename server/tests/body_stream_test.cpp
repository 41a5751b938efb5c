/*
 * Checks how BodyStream turns a pull-based BodySource into the bytes a connection writes: the head
 * first, then the body framed as chunked, as a fixed length, until close, or not at all. sendAll
 * drains a stream by calling next until it returns false, appends every piece it gets, and records
 * complete() at the end. The second test counts source calls to check that each piece is filled
 * only as far as one write needs.
 */
#include "http/body_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumakor {
namespace {

using Kind = http::Framing::Kind;

// pieces is a source that writes the given pieces, one a call.
http::BodySource pieces(std::vector<std::string> all) {
  // Each call writes the next piece and reports whether another remains. An empty list writes
  // nothing and ends at once, and an empty piece still takes one call.
  return [all = std::move(all), next = std::size_t{0}](http::BodyWriter& out) mutable {
    if (next < all.size()) out.write(all[next++]);
    return next < all.size();
  };
}

// Sent is everything a connection would write for one streamed answer.
struct Sent {
  std::string wire;
  std::size_t writes = 0;
  bool complete = false;
};

// The last call to next returns false but can still fill piece, so it is appended before the loop
// ends. The head is the literal given here, and every expected wire starts with it.
Sent sendAll(http::BodySource source, http::Framing framing, bool sendsBody = true) {
  http::BodyStream stream("HEAD\r\n\r\n", std::move(source), framing, sendsBody);
  Sent sent;
  std::string piece;
  bool more = true;
  while (more) {
    more = stream.next(piece);
    sent.wire += piece;
    ++sent.writes;
  }
  sent.complete = stream.complete();
  return sent;
}

TEST(BodyStream, FramesTheBodyAsTheConnectionChose) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
    http::Framing framing;
    bool sendsBody;
    std::string wire;  // after the head
    bool complete;
  };
  // The chunked case expects the three pieces merged into one chunk of hex length 5, so an empty
  // piece does not emit the zero-length terminator early. A length overrun sends only the 5
  // promised bytes and leaves the stream incomplete, as does a body that falls short.
  const Case cases[] = {
      {"chunked", {"abc", "", "de"}, {Kind::chunked}, true, "5\r\nabcde\r\n0\r\n\r\n", true},
      {"chunked, empty", {}, {Kind::chunked}, true, "0\r\n\r\n", true},
      {"length met", {"abc", "de"}, {Kind::length, 5}, true, "abcde", true},
      {"length overrun: cut off", {"abc", "def"}, {Kind::length, 5}, true, "abcde", false},
      {"length not reached", {"abc"}, {Kind::length, 5}, true, "abc", false},
      {"until close", {"abc", "de"}, {Kind::untilClose}, true, "abcde", true},
      {"no body (HEAD)", {"abc"}, {Kind::chunked}, false, "", true},
  };
  for (const Case& c : cases) {
    Sent sent = sendAll(pieces(c.body), c.framing, c.sendsBody);
    EXPECT_EQ(sent.wire, "HEAD\r\n\r\n" + c.wire) << c.name;
    EXPECT_EQ(sent.complete, c.complete) << c.name;
  }
}

TEST(BodyStream, PullsAboutAPieceAtATime) {
  // 100 writes of 1000 bytes: each piece holds about kStreamPiece bytes, so
  // the source is asked only for what the next write needs.
  const std::string line(1000, 'x');
  std::size_t calls = 0;
  http::BodySource source = [&](http::BodyWriter& out) {
    out.write(line);
    return ++calls < 100;
  };
  http::BodyStream stream("", std::move(source), {Kind::untilClose}, true);
  std::string piece;
  ASSERT_TRUE(stream.next(piece));
  // Each source call adds 1000 bytes, and the first piece is expected to stop at the first
  // multiple of 1000 above kStreamPiece. Were it 16384, 16384 + 1000 - 384 gives 17000 bytes from
  // 17 calls, which the next check confirms.
  EXPECT_EQ(piece.size(), http::kStreamPiece + 1000 - http::kStreamPiece % 1000);
  EXPECT_EQ(calls, piece.size() / 1000);
  std::size_t total = piece.size();
  while (stream.next(piece)) total += piece.size();
  // The loop adds only the pieces returned with true. The final piece came back with false and is
  // added here, so the sum must be all 100000 bytes.
  EXPECT_EQ(total + piece.size(), 100 * line.size());
  EXPECT_TRUE(stream.complete());
}

}  // namespace
}  // namespace lumakor
