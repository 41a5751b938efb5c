#pragma once

// The bytes the server writes around a handler's answer: the status line and
// header block with the framing the server chooses (Content-Length, chunked
// transfer coding, or the end of the connection), chunk headers, and the
// plain answers for requests that never reach a handler.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.h"

namespace lumakor::http {

// Framing says how the body of an answer is delimited on the wire.
struct Framing {
  enum class Kind {
    length,      // Content-Length: `length`
    chunked,     // Transfer-Encoding: chunked
    untilClose,  // the end of the connection (an HTTP/1.0 client and a body of unknown length)
  };
  Kind kind = Kind::length;
  std::uint64_t length = 0;
  bool close = false;      // the connection closes after this answer
  bool keepAlive = false;  // say so explicitly: an HTTP/1.0 client asked to keep the connection
};

// bodyAllowed is false for the statuses that never carry a body (1xx, 204, 304).
bool bodyAllowed(int status);

// reasonPhrase returns the standard reason phrase of `status`.
std::string_view reasonPhrase(int status);

// declaredLength reads the Content-Length that a handler set for a streamed
// body; nothing when it set none or an invalid one.
std::optional<std::uint64_t> declaredLength(const Response& response);

// appendResponseHead writes the status line and header block of `response`.
// The framing headers and Date are the server's own: any the handler set are
// replaced, and a header whose name or value holds CR, LF or NUL is dropped.
void appendResponseHead(std::string& out, const Response& response, const Framing& framing);

// appendChunkHeader writes the size line of a chunk of `size` bytes.
void appendChunkHeader(std::string& out, std::size_t size);

// The end of a chunked body: the last chunk and no trailers.
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";
// The interim answer to a request that waits for permission to send its body.
inline constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// plainRefusal is the complete answer to a request that cannot be read (400),
// whose header block is too large (431) or whose body has a transfer coding
// the server does not implement (501): the status as plain text, then the
// connection closes.
std::string plainRefusal(int status);

// httpDateNow is the current time in HTTP date form, formatted once a
// second per thread.
std::string_view httpDateNow();

}  // namespace lumakor::http
