#pragma once

// One client connection: read a request, answer it, and again, until the
// client or a deadline ends it.
//
// A connection belongs to one io_context for its whole life, so its steps
// never run at once and it needs neither a strand nor a lock. It reads into
// its own buffer and lets the RequestReader decide what the bytes mean. Then
// the Service decides without blocking (guard, redirect, route lookup) where
// the answer comes from:
//  - guard refusals, redirects and answers that are ready (prepared for the
//    current state) are given on the I/O thread, so the common requests pay
//    no thread hop;
//  - every other read, and the files, run on the readers, and changes in the
//    one queue of changes; their answer is posted back to the connection's
//    context. So nothing whose cost follows the state runs on an I/O thread.
// An answer from prepared text is written from where it is shared, so a
// client that reads slowly holds a reference to it, not a copy.
// A streamed body (CSV downloads, files) is sent by the connection itself:
// it has a producer thread pull a piece of about 32 KiB from the body's source,
// writes it, and asks for the next once the write has completed. A client
// that stops reading leaves its download waiting in an unfinished write,
// which holds no thread, until the write deadline closes it.
//
// Who touches what. Two roles guard the members; each callback and posted
// function says which it takes (assume()), and the thread-safety analysis
// checks that nothing it reaches touches another role's members:
//  - context_: the callbacks on the connection's io_context, which run one at
//    a time. They own the socket, the timer, the phase and the deadlines.
//  - exchange_: whoever has the request, the streamed body and the write
//    buffer: the context's steps, except while a reader or the change thread
//    answers the request or a producer writes the next piece, when the
//    context waits for them and only the timer, drain and closeNow run
//    there, none of which touches these.
//
// Timeouts are deadlines that one timer per connection checks. The timer is
// never armed more than a second ahead, so moving a deadline on the request
// path is a plain store and never a timer cancellation; a deadline is
// enforced within a second of its time.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http/body_stream.h"
#include "http/message.h"
#include "http/request_reader.h"
#include "support/thread_annotations.h"
#include "support/thread_role.h"

namespace lumakor::http {

struct ServerCore;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using tcp = boost::asio::ip::tcp;
  using Clock = std::chrono::steady_clock;

  Connection(ServerCore& core, tcp::socket socket);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // executor may be called from any thread: the socket's executor is set at
  // construction and never changes.
  [[nodiscard]] boost::asio::any_io_executor executor() NO_THREAD_SAFETY_ANALYSIS { return socket_.get_executor(); }

  // start, drain and closeNow run on the connection's context: post them there.
  // start begins reading the first request.
  void start();
  // drain is the graceful shutdown of this connection: an idle connection
  // closes now, a busy one after its answer.
  void drain();
  // closeNow closes the socket, which ends every read and write at once.
  void closeNow();

 private:
  enum class Phase {
    idle,      // waiting for the first byte of a request
    reading,   // a request has begun
    handling,  // a handler is answering
    writing,   // the answer is being sent
    closing,   // the last answer is sent; reading what is left before closing
    closed,
  };

  // Reading
  void nextRequest() REQUIRES(context_, exchange_);
  void beginRequest() REQUIRES(context_);
  void read() REQUIRES(context_);
  void onRead(boost::system::error_code ec, std::size_t n) REQUIRES(context_, exchange_);
  void parse() REQUIRES(context_, exchange_);
  void sendContinue() REQUIRES(context_);
  void refuse(int status) REQUIRES(context_, exchange_);

  // Answering
  void dispatch() REQUIRES(context_, exchange_);
  void answer(std::optional<Response> response) REQUIRES(context_, exchange_);
  void answered(bool ok) REQUIRES(context_, exchange_);
  void stream() REQUIRES(context_, exchange_);
  void writeNextPiece() REQUIRES(context_, exchange_);
  void writePiece(std::optional<bool> more) REQUIRES(context_, exchange_);
  [[nodiscard]] bool sendsBody() const REQUIRES(context_);
  [[nodiscard]] bool keepAliveSaid() const REQUIRES(context_) { return http10_ && !closeAfter_; }

  // Closing
  void closeGracefully() REQUIRES(context_);
  void linger() REQUIRES(context_);

  // Deadlines
  void armTimer() REQUIRES(context_);
  void onTimer() REQUIRES(context_);

  ThreadRole context_;
  ThreadRole exchange_;
  ServerCore& core_;
  tcp::socket socket_ GUARDED_BY(context_);
  boost::asio::steady_timer timer_ GUARDED_BY(context_);
  boost::beast::flat_buffer buffer_ GUARDED_BY(context_);
  std::optional<RequestReader> reader_ GUARDED_BY(exchange_);  // of the current request
  Response response_ GUARDED_BY(context_);
  // The streamed body being sent, and what is being written: a head, a
  // refusal, a piece of a body. While a producer makes the next piece it
  // has both to itself; the connection takes them back with the piece.
  std::optional<BodyStream> body_ GUARDED_BY(exchange_);
  std::string wire_ GUARDED_BY(exchange_);

  Phase phase_ GUARDED_BY(context_) = Phase::idle;
  Clock::time_point requestStart_ GUARDED_BY(context_);
  Clock::time_point deadline_ GUARDED_BY(context_) = Clock::time_point::max();
  std::uint64_t requestsServed_ GUARDED_BY(context_) = 0;
  std::size_t lingered_ GUARDED_BY(context_) = 0;
  bool headerSeen_ GUARDED_BY(context_) = false;  // the current request's header block is read
  bool closeAfter_ GUARDED_BY(context_) = false;
  bool draining_ GUARDED_BY(context_) = false;
  bool http10_ GUARDED_BY(context_) = false;
  bool headRequest_ GUARDED_BY(context_) = false;
};

}  // namespace lumakor::http
