/*
 * Checks http::RequestReader by feeding it raw request bytes through readOne, which acts like a
 * connection: it appends bytes to a beast flat_buffer, calls read after each append, and stops
 * once the reader completes or refuses a request, or when the bytes run out. Outcome records what
 * one such read produced, and the table tests compare it with the expected step, status, body and
 * leftovers. Each case in the first table runs three times: whole, byte by byte, and in 4096-byte
 * pieces, so the result cannot depend on where the input is split. The last test reuses one buffer
 * across fresh readers to show that each reader consumes only its own request.
 */
#include "http/request_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lumakor {
namespace {

using ReadStep = http::RequestReader::Step;
namespace beast = boost::beast;

// Outcome is what reading one request from some bytes came to.
struct Outcome {
  ReadStep step = ReadStep::needMore;
  int status = 0;  // of a refusal
  std::string target;
  std::string body;
  bool truncated = false;
  bool interim = false;  // a 100 Continue was asked for
  std::vector<std::string> headerNames;
  std::string host;              // the request's Host field, as the guard sees it
  std::size_t mostBuffered = 0;  // the most bytes the buffer held
  std::string rest;              // what was left for the next request, sent or not
};

// prepare makes room for the bytes and commit moves them into the readable part; without the
// commit, read would see nothing new. An empty view prepares and commits zero bytes.
void append(beast::flat_buffer& buffer, std::string_view bytes) {
  auto room = buffer.prepare(bytes.size());
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(room.data()));
  buffer.commit(bytes.size());
}

// Copies the readable bytes, which are whatever the reader left unconsumed.
std::string contents(const beast::flat_buffer& buffer) {
  auto data = buffer.data();
  return std::string(static_cast<const char*>(data.data()), data.size());
}

// readOne reads one request as a connection does: it gets `bytes` in
// pieces of `piece` bytes, asks the reader after each, and stops at the
// first answer the reader decides on.
Outcome readOne(std::string_view bytes, std::size_t piece) {
  beast::flat_buffer buffer;
  http::RequestReader reader;
  Outcome out;
  std::size_t sent = 0;
  while (true) {
    // The piece is capped at what remains, so 10 bytes in pieces of 4 go in as 4, 4 and 2, and
    // kWhole sends everything at once.
    std::size_t n = std::min(piece, bytes.size() - sent);
    append(buffer, bytes.substr(sent, n));
    sent += n;
    // Measured before read runs, so this is the most the reader ever had in front of it, including
    // the piece just added.
    out.mostBuffered = std::max(out.mostBuffered, buffer.size());
    out.step = reader.read(buffer);
    // Sticky: later steps overwrite step, but a sendContinue seen on any round stays recorded.
    out.interim = out.interim || out.step == ReadStep::sendContinue;
    // Running out of bytes also stops the loop, so step can end as needMore when the input is
    // incomplete.
    if (out.step == ReadStep::complete || out.step == ReadStep::refuse || sent == bytes.size()) break;
  }
  const http::Request& request = reader.request();
  // refusal() is asked only after a refuse step; every other step records 0.
  out.status = out.step == ReadStep::refuse ? reader.refusal() : 0;
  out.target = request.target;
  out.body = request.body;
  out.truncated = request.bodyTruncated;
  for (const auto& field : request.headers) out.headerNames.push_back(field.name);
  out.host = request.headers.get("Host");
  // Unconsumed buffer bytes plus any input never sent, which is non-empty when the reader decided
  // before the last piece.
  out.rest = contents(buffer) + std::string(bytes.substr(sent));
  return out;
}

const std::string kHost = "Host: 127.0.0.1:8090\r\n";

// Each line in fields must end with CRLF; this function adds the empty line that closes the head
// and then the body as given.
std::string post(std::string_view fields, std::string_view body, std::string_view version = "HTTP/1.1") {
  return "POST /api/v1/people " + std::string(version) + "\r\n" + kHost + std::string(fields) + "\r\n" +
         std::string(body);
}

// headerBlock is a GET whose header block, request line and final empty
// line included, is `size` bytes long.
std::string headerBlock(std::size_t size) {
  // The loop pads until two bytes are left for the final empty line. Each pad line's value is
  // capped at 90 bytes, and room reserves the name, the line's own CRLF and those last two bytes.
  // For example, with a 50-byte start and a size of 200, the pad lines are 101 and 47 bytes long,
  // reaching 198, and the closing CRLF makes 200.
  std::string block = "GET /api/v1/health HTTP/1.1\r\n" + kHost;
  for (int i = 0; block.size() + 2 < size; ++i) {
    std::string name = "X-Pad-" + std::to_string(i) + ": ";
    std::size_t room = size - 2 - block.size() - name.size() - 2;
    block += name + std::string(std::min<std::size_t>(room, 90), 'a') + "\r\n";
  }
  return block + "\r\n";
}

// Used as the piece size, this makes std::min in readOne pass the whole input in one append.
constexpr std::size_t kWhole = SIZE_MAX;

TEST(RequestReader, ReadsOrRefusesEachRequest) {
  // Used where the cases expect 431: a line or section this long must be refused rather than
  // buffered without bound.
  const std::string endless(40000, 'a');
  // The case built from this expects a complete request, so a chunk line this long is still within
  // the limit.
  const std::string extension(16000, 'e');
  struct Case {
    const char* name;
    std::string bytes;
    ReadStep step;
    int status;        // of a refusal
    std::string body;  // of a complete request
    bool interim;      // a 100 Continue is asked for when the body comes after the head
  };
  const Case cases[] = {
      {"GET", "GET /api/v1/health?x=1 HTTP/1.1\r\n" + kHost + "\r\n", ReadStep::complete, 0, "", false},
      {"length", post("Content-Length: 5\r\n", "hello"), ReadStep::complete, 0, "hello", false},
      {"chunked", post("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n1\r\n!\r\n0\r\n\r\n"), ReadStep::complete, 0,
       "hello!", false},
      {"chunk extensions and trailers",
       post("Transfer-Encoding: chunked\r\n", "5;a=1;b=\"x\"\r\nhello\r\n0;c\r\nX-Trailer: t\r\n\r\n"),
       ReadStep::complete, 0, "hello", false},
      {"chunk extension just under the limit",
       post("Transfer-Encoding: chunked\r\n", "1;" + extension + "\r\nx\r\n0\r\n\r\n"), ReadStep::complete, 0, "x",
       false},
      {"body over the capture limit",
       post("Content-Length: 100000\r\n", std::string(http::kBodyCaptureLimit + 100, 'b')), ReadStep::complete, 0,
       std::string(http::kBodyCaptureLimit, 'b'), false},

      // The header block and, after it, what waits unconsumed.
      {"header block at the limit", headerBlock(http::kHeaderLimit), ReadStep::complete, 0, "", false},
      {"header block over the limit", headerBlock(http::kHeaderLimit + 1), ReadStep::refuse, 431, "", false},
      {"chunk-size line that never ends", post("Transfer-Encoding: chunked\r\n", "1;" + endless), ReadStep::refuse, 431,
       "", false},
      {"chunk-size digits that never end", post("Transfer-Encoding: chunked\r\n", std::string(40000, '0')),
       ReadStep::refuse, 431, "", false},
      {"trailer section that never ends", post("Transfer-Encoding: chunked\r\n", "1\r\nx\r\n0\r\nX-T: " + endless),
       ReadStep::refuse, 431, "", false},
      {"trailer fields that never end",
       post("Transfer-Encoding: chunked\r\n",
            [] {
              // 2000 short lines of 15 bytes each (30000 bytes in all) with no closing empty line.
              // The expected 431 means the limit applies to the whole trailer section, not to each
              // line.
              std::string trailers = "1\r\nx\r\n0\r\n";
              for (int i = 0; i < 2000; ++i) trailers += "X-T: abcdefgh\r\n";
              return trailers;
            }()),
       ReadStep::refuse, 431, "", false},

      // Framing and codings.
      {"chunk size not hexadecimal", post("Transfer-Encoding: chunked\r\n", "zz\r\nhello\r\n0\r\n\r\n"),
       ReadStep::refuse, 400, "", false},
      {"chunk data longer than its size", post("Transfer-Encoding: chunked\r\n", "2\r\nhello\r\n0\r\n\r\n"),
       ReadStep::refuse, 400, "", false},
      {"gzip", post("Transfer-Encoding: gzip\r\n", "hello"), ReadStep::refuse, 501, "", false},
      {"gzip then chunked", post("Transfer-Encoding: gzip, chunked\r\n", "5\r\nhello\r\n0\r\n\r\n"), ReadStep::refuse,
       501, "", false},
      {"two lengths that differ", post("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!"), ReadStep::refuse, 400,
       "", false},

      // HTTP/1.0 and 100-continue.
      {"1.1 expecting 100-continue", post("Expect: 100-continue\r\nContent-Length: 5\r\n", "hello"), ReadStep::complete,
       0, "hello", true},
      {"1.0 expecting 100-continue", post("Expect: 100-continue\r\nContent-Length: 5\r\n", "hello", "HTTP/1.0"),
       ReadStep::complete, 0, "hello", false},
      {"1.0 chunked", post("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n", "HTTP/1.0"), ReadStep::refuse,
       400, "", false},
      {"1.0 chunked with a length", post("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "hello", "HTTP/1.0"),
       ReadStep::refuse, 400, "", false},
      {"1.0 without a host", "GET /api/v1/health HTTP/1.0\r\n\r\n", ReadStep::complete, 0, "", false},
      {"1.1 without a host", "GET /api/v1/health HTTP/1.1\r\n\r\n", ReadStep::refuse, 400, "", false},
      {"two hosts", "GET /api/v1/health HTTP/1.1\r\n" + kHost + kHost + "\r\n", ReadStep::refuse, 400, "", false},

      // Malformed request lines.
      {"garbage", "GARBAGE\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"no version", "GET /api/v1/health\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"extra word", "GET /api/v1/health HTTP/1.1 extra\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"two spaces", "GET  /api/v1/health HTTP/1.1\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"relative target", "GET api/v1/health HTTP/1.1\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"control character", "GET /api/v1/he\x7Flth HTTP/1.1\r\n" + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"NUL", std::string("GET /api/v1/health\0 HTTP/1.1\r\n", 31) + kHost + "\r\n", ReadStep::refuse, 400, "", false},
      {"bare LF in a field", "GET /api/v1/health HTTP/1.1\r\n" + kHost + "X: a\nb\r\n\r\n", ReadStep::refuse, 400, "",
       false},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {kWhole, std::size_t{1}, std::size_t{4096}}) {
      // The trace label names both the case and the piece size, so a failure shows which split
      // broke.
      SCOPED_TRACE(std::string(c.name) + (piece == kWhole ? ", whole" : ", in pieces of " + std::to_string(piece)));
      Outcome out = readOne(c.bytes, piece);
      EXPECT_EQ(out.step, c.step);
      EXPECT_EQ(out.status, c.status);
      if (c.step == ReadStep::complete) {
        EXPECT_EQ(out.body, c.body);
        // Only the over-limit case expects a body exactly kBodyCaptureLimit long, so truncation is
        // expected there and nowhere else.
        EXPECT_EQ(out.truncated, c.body.size() == http::kBodyCaptureLimit);
        // The rest is required to be empty only for untruncated requests, where the reader must
        // consume every byte of the request.
        if (!out.truncated) {
          EXPECT_EQ(out.rest, "");
        }
      }
      // Checked only byte by byte, because that is the only split where the head is read before
      // any body arrives.
      if (piece == 1) {
        EXPECT_EQ(out.interim, c.interim);
      }
      // Whatever comes, the buffer holds no more than a read's worth past the limit.
      if (piece != kWhole) {
        // With 4096-byte pieces, for example, the peak may not pass kHeaderLimit + 4096. Whole
        // input is skipped because it sits in the buffer all at once.
        EXPECT_LE(out.mostBuffered, http::kHeaderLimit + piece);
      }
    }
  }
}

// A target in absolute form names the host itself: its authority takes the
// place of the Host field, which HTTP/1.1 still requires, and its path and
// query become the target.
TEST(RequestReader, TakesATargetInAbsoluteFormApart) {
  // Refused cases carry empty target and host strings, which the loop never compares.
  struct Case {
    std::string requestLine;
    std::string fields;
    ReadStep step;
    std::string target;
    std::string host;
  };
  const Case cases[] = {
      {"GET http://127.0.0.1:8090/api/v1/health HTTP/1.1", kHost, ReadStep::complete, "/api/v1/health",
       "127.0.0.1:8090"},
      {"GET HTTP://localhost:8090/a%20b?q=1&r HTTP/1.1", kHost, ReadStep::complete, "/a%20b?q=1&r", "localhost:8090"},
      {"GET http://127.0.0.1:8090 HTTP/1.1", kHost, ReadStep::complete, "/", "127.0.0.1:8090"},
      {"GET http://127.0.0.1:8090?x=1 HTTP/1.1", kHost, ReadStep::complete, "/?x=1", "127.0.0.1:8090"},
      // The authority wins over the field, either way round.
      {"GET http://evil.example/api/v1/health HTTP/1.1", kHost, ReadStep::complete, "/api/v1/health", "evil.example"},
      {"GET http://127.0.0.1:8090/ HTTP/1.1", "Host: evil.example\r\n", ReadStep::complete, "/", "127.0.0.1:8090"},
      {"GET http://127.0.0.1:8090/ HTTP/1.0", "", ReadStep::complete, "/", "127.0.0.1:8090"},
      {"GET http://127.0.0.1:8090/ HTTP/1.1", "", ReadStep::refuse, "", ""},  // still one Host field
      {"GET http://127.0.0.1:8090/ HTTP/1.1", kHost + kHost, ReadStep::refuse, "", ""},
      {"GET http:///api/v1/health HTTP/1.1", kHost, ReadStep::refuse, "", ""},  // no authority
      {"GET http://user@127.0.0.1:8090/ HTTP/1.1", kHost, ReadStep::refuse, "", ""},
      {"GET https://127.0.0.1:8090/ HTTP/1.1", kHost, ReadStep::refuse, "", ""},
      {"GET ftp://127.0.0.1:8090/ HTTP/1.1", kHost, ReadStep::refuse, "", ""},
      {"GET http://127.0.0.1:8090/a%zz HTTP/1.1", kHost, ReadStep::refuse, "", ""},
  };
  for (const Case& c : cases) {
    // Each fields string already ends its own lines, and the added CRLF closes the head.
    Outcome out = readOne(c.requestLine + "\r\n" + c.fields + "\r\n", kWhole);
    EXPECT_EQ(out.step, c.step) << c.requestLine;
    if (c.step != ReadStep::complete) continue;
    EXPECT_EQ(out.target, c.target) << c.requestLine;
    EXPECT_EQ(out.host, c.host) << c.requestLine;
  }
}

// The trailer named Origin must not appear among the request's fields: the list must be exactly
// Host and Transfer-Encoding, in that order.
TEST(RequestReader, TrailerFieldsAreNotTakenForHeaders) {
  Outcome out = readOne(post("Transfer-Encoding: chunked\r\n", "1\r\nx\r\n0\r\nOrigin: http://evil\r\n\r\n"), kWhole);
  ASSERT_EQ(out.step, ReadStep::complete);
  EXPECT_EQ(out.headerNames, (std::vector<std::string>{"Host", "Transfer-Encoding"}));
}

// Five requests share one buffer. A new reader is made for each request, so the bytes one reader
// leaves behind are what the next reader starts from.
TEST(RequestReader, PipelinedRequestsAreReadOneAfterAnother) {
  const std::string second = post("Transfer-Encoding: chunked\r\n", "2\r\nok\r\n0\r\n\r\n");
  const std::string third = "GET /third HTTP/1.0\r\nConnection: keep-alive\r\n\r\n";
  // An HTTP/1.0 request with chunked coding, which the first table expects to be refused with 400.
  const std::string fourth = post("Transfer-Encoding: chunked\r\n", "2\r\nno\r\n0\r\n\r\n", "HTTP/1.0");
  // Never reached: the expected list stops after the refusal, as a closing connection would.
  const std::string fifth = "GET /never HTTP/1.1\r\n" + kHost + "\r\n";
  beast::flat_buffer buffer;
  append(buffer, "GET /first HTTP/1.1\r\n" + kHost + "\r\n" + second + third + fourth + fifth);
  struct Expected {
    ReadStep step;
    std::string target;
    std::string body;
    int version;
    bool keepAlive;
  };
  const Expected expected[] = {
      {ReadStep::complete, "/first", "", 11, true},
      {ReadStep::complete, "/api/v1/people", "ok", 11, true},
      {ReadStep::complete, "/third", "", 10, true},
      // Refused, and the connection closes: what follows is never read.
      {ReadStep::refuse, "/api/v1/people", "", 10, false},
  };
  for (const Expected& want : expected) {
    http::RequestReader reader;
    // ASSERT rather than EXPECT, since after a wrong step the remaining requests would start at
    // the wrong byte.
    ASSERT_EQ(reader.read(buffer), want.step) << want.target;
    // Even the refused request reports its target, so its request line is parsed before the
    // refusal.
    EXPECT_EQ(reader.request().target, want.target);
    EXPECT_EQ(reader.request().body, want.body);
    // The version is written as 11 or 10, for HTTP/1.1 and HTTP/1.0.
    EXPECT_EQ(reader.version(), want.version) << want.target;
    // keepAlive is checked only for completed requests. The third request shows that HTTP/1.0 with
    // Connection: keep-alive keeps the connection open.
    if (want.step == ReadStep::complete) {
      EXPECT_EQ(reader.keepAlive(), want.keepAlive) << want.target;
    }
  }
}

}  // namespace
}  // namespace lumakor
