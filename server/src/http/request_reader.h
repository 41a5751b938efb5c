#pragma once

// RequestReader reads one request from a connection's input buffer: Beast's
// HTTP/1.1 parser, fed straight into a Request, and the rules the server
// adds on top of it. It owns no socket: the connection reads into the
// buffer and asks what to do next, so these rules are tested on plain bytes.
//
// The rules:
//  - the header block, from the request line to the empty line that ends
//    it, holds at most kHeaderLimit bytes, however many reads it takes;
//  - after the head, the bytes that wait unconsumed (a chunk-size line with
//    its extensions, the trailer section) are held to the same limit, so
//    that a body's framing can never grow the buffer without end;
//  - a body is captured up to kBodyCaptureLimit bytes; a longer one ends the
//    read with Request::bodyTruncated set, and the rest is never read;
//  - a body in a transfer coding other than chunked alone is refused (501),
//    and so is any transfer coding in an HTTP/1.0 request (400): that
//    version knows none, so its framing cannot be trusted;
//  - HTTP/1.1 needs exactly one Host field, HTTP/1.0 at most one;
//  - a target in absolute form with the http scheme is taken as its path
//    and query, and its authority as the host, in place of the Host field
//    (the guard's host rule then applies to it);
//  - an HTTP/1.1 request that expects 100-continue gets the interim answer
//    once its head is read and before its body is; an HTTP/1.0 client is
//    never sent one, and its body is just read;
//  - trailer fields are read and dropped: they are never taken for headers;
//  - what follows a complete request stays in the buffer for the next one
//    (pipelining).

#include <boost/beast/core/flat_buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "http/message.h"

namespace lumakor::http {

// The largest header block, counted from the request line to the empty
// line that ends it; the unconsumed framing of a chunked body is held to
// the same limit.
inline constexpr std::size_t kHeaderLimit = 16384;

class RequestReader {
 public:
  enum class Step {
    needMore,      // read more bytes into the buffer, then call read again
    sendContinue,  // write the interim 100 Continue answer, then read on
    complete,      // the request is read (its body perhaps truncated)
    refuse,        // answer refusal() and close the connection
  };

  RequestReader();
  ~RequestReader();
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // read parses what `buffer` holds and consumes what belongs to the
  // request. After `complete`, what is left is the start of the next one.
  Step read(boost::beast::flat_buffer& buffer);

  [[nodiscard]] Request& request() { return request_; }
  // headerDone is true once the whole header block is read.
  [[nodiscard]] bool headerDone() const;
  // The status to refuse with after `refuse`: 400, 431 or 501.
  [[nodiscard]] int refusal() const { return refusal_; }
  // The request's HTTP minor version: 11 for HTTP/1.1, 10 for HTTP/1.0.
  [[nodiscard]] int version() const;
  // keepAlive is true when the client lets the connection carry another
  // request after this one.
  [[nodiscard]] bool keepAlive() const;

 private:
  class Parser;

  Step refuse(int status);

  Request request_;
  std::unique_ptr<Parser> parser_;
  std::size_t headerBytes_ = 0;  // of the header block, consumed by the parser
  bool continueSent_ = false;
  int refusal_ = 0;
};

}  // namespace lumakor::http
