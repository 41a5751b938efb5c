#pragma once

// One client connection: read a request, answer it, and again, until the
// client or a deadline ends it.
//
// A connection belongs to one io_context for its whole life, so its steps
// never run at once and it needs neither a strand nor a lock. It reads into
// its own buffer and lets the RequestReader decide what the bytes mean. Then
// the Service decides without blocking (guard, redirect, route lookup) where
// the answer comes from:
//  - guard refusals, redirects and handlers that only read a snapshot run
//    inline on the I/O thread, so the common requests pay no thread hop;
//  - handlers that may block (changes wait on the repository lock and an
//    fsync; files are opened on disk) run on the worker pool, and their
//    answer is posted back to the connection's context.
// A streamed body (CSV downloads, files) is sent by the connection itself:
// it has a producer thread pull a piece of about 32 KiB from the body's source,
// writes it, and asks for the next once the write has completed. A client
// that stops reading leaves its download waiting in an unfinished write,
// which holds no thread, until the write deadline closes it.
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

  [[nodiscard]] boost::asio::any_io_executor executor() { return socket_.get_executor(); }

  // start begins reading the first request. Called on the connection's context.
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
  void nextRequest();
  void beginRequest();
  void read();
  void onRead(boost::system::error_code ec, std::size_t n);
  void parse();
  void sendContinue();
  void refuse(int status);

  // Answering
  void dispatch();
  void answer(std::optional<Response> response);
  void answered(bool ok);
  void stream();
  void writeNextPiece();
  void writePiece(std::optional<bool> more);
  [[nodiscard]] bool sendsBody() const;
  [[nodiscard]] bool keepAliveSaid() const { return http10_ && !closeAfter_; }

  // Closing
  void closeGracefully();
  void linger();

  // Deadlines
  void armTimer();
  void onTimer();

  ServerCore& core_;
  tcp::socket socket_;
  boost::asio::steady_timer timer_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestReader> reader_;  // of the current request
  Response response_;
  // The streamed body being sent, and what is being written: a head, a
  // refusal, a piece of a body. While a worker produces the next piece it
  // has both to itself; the connection takes them back with the piece.
  std::optional<BodyStream> body_;
  std::string wire_;

  Phase phase_ = Phase::idle;
  Clock::time_point requestStart_;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::uint64_t requestsServed_ = 0;
  std::size_t lingered_ = 0;
  bool headerSeen_ = false;  // the current request's header block is read
  bool closeAfter_ = false;
  bool draining_ = false;
  bool http10_ = false;
  bool headRequest_ = false;
};

}  // namespace lumakor::http
