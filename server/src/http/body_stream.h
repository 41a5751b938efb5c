#pragma once

// BodyStream turns a streamed answer into the bytes a connection writes, a
// piece at a time: the head first, then the body pulled from its source and
// framed as the connection chose (chunked, a declared length, or until the
// connection closes). The connection asks for the next piece only once the
// previous one is written, so a client that stops reading stops the source,
// and at most about one piece per connection is held in memory. It touches
// no socket and no thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "http/message.h"
#include "http/wire.h"

namespace lumakor::http {

// A streamed body goes out in pieces of about this size.
inline constexpr std::size_t kStreamPiece = std::size_t{32} * 1024;

class BodyStream {
 public:
  // `head` is the status line and header block; `source` is not called
  // when the answer carries no body (HEAD, 204, 304).
  BodyStream(std::string head, BodySource source, Framing framing, bool sendsBody);

  // next replaces `wire` with the next bytes to write and returns true while
  // more will follow them. The source's exceptions pass through.
  bool next(std::string& wire);

  // complete is true once the whole answer went out as framed, so the
  // connection may carry another request: the source ended, and a declared
  // length was met exactly.
  [[nodiscard]] bool complete() const;

 private:
  class Sink;

  std::string head_;
  BodySource source_;
  Framing framing_;
  bool sendsBody_;
  std::uint64_t framed_ = 0;  // body bytes taken from the source
  bool overrun_ = false;      // the source wrote more than the declared length
  bool ended_ = false;        // the source has no more, or was cut off
};

}  // namespace lumakor::http
