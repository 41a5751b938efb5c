#include "http/connection.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <utility>

#include "http/listener.h"
#include "http/wire.h"

namespace lumakor::http {

namespace net = boost::asio;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {

constexpr auto kHeaderTimeout = 5s;    // reading a request's header block, from its first byte
constexpr auto kRequestTimeout = 10s;  // reading the whole request, from its first byte
constexpr auto kWriteTimeout = 15s;    // writing the whole answer
constexpr auto kIdleTimeout = 45s;     // waiting for the next request on a kept-alive connection
// After the last answer the server stops sending and reads what the client
// still sends for a moment before closing: closing with unread input would
// reset the connection and could destroy the answer before it is read.
constexpr auto kLingerTimeout = 2s;
constexpr std::size_t kLingerLimit = 256 * 1024;
constexpr auto kTimerStep = 1s;  // the timer wakes at least this often to check the deadline
constexpr std::size_t kReadSize = 16384;

// runHandler answers a dispatched request; nothing when even the answer to a
// failed handler could not be made (out of memory), and the connection is
// then closed without an answer.
std::optional<Response> runHandler(const Service& service, const Dispatch& dispatch, const Request& request) {
  try {
    return service.run(dispatch, request);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Connection::Connection(ServerCore& core, tcp::socket socket)
    : core_(core), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

Connection::~Connection() { core_.remove(this); }

void Connection::start() {
  // No pool has anything of a connection that has not started.
  context_.assume();
  exchange_.assume();
  if (phase_ == Phase::closed) return;  // shutdown came first
  error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);
  // The first request's header timeout runs from the accept.
  requestStart_ = Clock::now();
  deadline_ = requestStart_ + kHeaderTimeout;
  armTimer();
  nextRequest();
}

void Connection::drain() {
  context_.assume();
  draining_ = true;
  if (phase_ == Phase::idle) closeNow();
}

void Connection::closeNow() {
  context_.assume();
  if (phase_ == Phase::closed) return;
  phase_ = Phase::closed;
  core_.busy(this);
  error_code ignored;
  socket_.close(ignored);
  timer_.cancel();
}

// ---- Reading

void Connection::nextRequest() {
  reader_.emplace();
  headerSeen_ = false;
  if (draining_) return closeGracefully();
  phase_ = Phase::idle;
  if (buffer_.size() > 0) {
    beginRequest();
    return parse();
  }
  if (requestsServed_ > 0) deadline_ = Clock::now() + kIdleTimeout;
  // Waiting for a request: the first to be closed when connections run short.
  core_.idle(this);
  read();
}

void Connection::beginRequest() {
  phase_ = Phase::reading;
  core_.busy(this);
  if (requestsServed_ == 0) return;  // timed from the accept
  requestStart_ = Clock::now();
  deadline_ = requestStart_ + kHeaderTimeout;
}

void Connection::read() {
  socket_.async_read_some(buffer_.prepare(kReadSize), [self = shared_from_this()](error_code ec, std::size_t n) {
    self->context_.assume();
    self->exchange_.assume();
    self->onRead(ec, n);
  });
}

void Connection::onRead(error_code ec, std::size_t n) {
  // The client went away, or a deadline closed the socket.
  if (ec) return closeNow();
  buffer_.commit(n);
  if (phase_ == Phase::idle) beginRequest();
  parse();
}

void Connection::parse() {
  RequestReader::Step step = reader_->read(buffer_);
  if (!headerSeen_ && reader_->headerDone()) {
    headerSeen_ = true;
    deadline_ = requestStart_ + kRequestTimeout;
  }
  switch (step) {
    case RequestReader::Step::complete: return dispatch();
    case RequestReader::Step::refuse: return refuse(reader_->refusal());
    case RequestReader::Step::sendContinue: return sendContinue();
    case RequestReader::Step::needMore: return read();
  }
}

void Connection::sendContinue() {
  net::async_write(socket_, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](error_code ec, std::size_t) {
                     self->context_.assume();
                     if (ec) return self->closeNow();
                     self->read();
                   });
}

// refuse answers a request that cannot be read, then closes.
void Connection::refuse(int status) {
  phase_ = Phase::writing;
  wire_ = plainRefusal(status);
  deadline_ = Clock::now() + kWriteTimeout;
  net::async_write(socket_, net::buffer(wire_), [self = shared_from_this()](error_code ec, std::size_t) {
    self->context_.assume();
    if (ec) return self->closeNow();
    self->closeGracefully();
  });
}

// ---- Answering

void Connection::dispatch() {
  phase_ = Phase::handling;
  deadline_ = Clock::time_point::max();  // handlers take their time; writing is timed again
  ++requestsServed_;
  Request& request = reader_->request();
  closeAfter_ = !reader_->keepAlive() || request.bodyTruncated;
  http10_ = reader_->version() < 11;
  headRequest_ = request.method == "HEAD";

  Dispatch dispatched = core_.service.dispatch(request);
  if (dispatched.answer) return answer(std::move(*dispatched.answer));
  // What is ready goes out at once; everything else is built off the I/O
  // thread, where building it would hold up every other connection.
  if (auto ready = core_.service.answerReady(dispatched, request)) return answer(std::move(*ready));
  Pool pool = dispatched.placement == Placement::change ? Pool::changes : Pool::readers;
  core_.run(pool, [self = shared_from_this(), dispatched = std::move(dispatched)] {
    // On a reader or the change thread: the connection waits for the
    // answer, so the request is this thread's until the answer is posted back.
    self->exchange_.assume();
    std::optional<Response> response = runHandler(self->core_.service, dispatched, self->reader_->request());
    net::post(self->executor(), [self, response = std::move(response)]() mutable {
      self->context_.assume();
      self->exchange_.assume();
      self->answer(std::move(response));
    });
  });
}

void Connection::answer(std::optional<Response> response) {
  if (phase_ == Phase::closed) return;
  if (!response) return closeNow();
  if (draining_) closeAfter_ = true;
  response_ = std::move(*response);
  phase_ = Phase::writing;
  deadline_ = Clock::now() + kWriteTimeout;
  if (response_.streamBody) return stream();

  wire_.clear();
  appendResponseHead(wire_, response_,
                     Framing{Framing::Kind::length, bodySize(response_), closeAfter_, keepAliveSaid()});
  // A prepared body is written from where it is shared: a client that reads
  // slowly holds a reference to it, never a copy.
  std::array<net::const_buffer, 4> buffers{net::buffer(wire_), net::const_buffer(), net::const_buffer(),
                                           net::const_buffer()};
  if (sendsBody()) {
    if (response_.shared) {
      buffers[1] = net::buffer(response_.shared->head);
      buffers[2] = net::buffer(response_.body);
      buffers[3] = net::buffer(response_.shared->tail);
    } else {
      buffers[1] = net::buffer(response_.body);
    }
  }
  net::async_write(socket_, buffers, [self = shared_from_this()](error_code ec, std::size_t) {
    self->context_.assume();
    self->exchange_.assume();
    self->answered(!ec);
  });
}

void Connection::answered(bool ok) {
  response_ = Response{};
  body_.reset();
  if (phase_ == Phase::closed) return;
  if (!ok) return closeNow();
  if (closeAfter_ || draining_) return closeGracefully();
  nextRequest();
}

bool Connection::sendsBody() const { return !headRequest_ && bodyAllowed(response_.status); }

// stream sends a body that its source produces while it is sent.
void Connection::stream() {
  Framing framing{Framing::Kind::chunked};
  if (auto length = declaredLength(response_)) {
    framing = Framing{Framing::Kind::length, *length};
  } else if (http10_) {
    // An HTTP/1.0 client knows no chunks: the body ends with the connection.
    framing.kind = Framing::Kind::untilClose;
    closeAfter_ = true;
  }
  framing.close = closeAfter_;
  framing.keepAlive = keepAliveSaid();
  std::string head;
  appendResponseHead(head, response_, framing);
  try {
    body_.emplace(std::move(head), sendsBody() ? response_.streamBody() : BodySource(), framing, sendsBody());
  } catch (...) {
    return closeNow();
  }
  writeNextPiece();
}

// writeNextPiece has the next piece of the streamed body produced on the
// producer pool, then writes it on the connection's context; the piece after
// it is asked for once this write has completed. Producing a piece never
// waits for the client, so the pool stays free however many downloads have
// stalled. Off the I/O threads, a source may read a file, and many
// downloads running at once neither delay the reads and writes of the other
// connections nor wait behind the reads.
void Connection::writeNextPiece() {
  core_.run(Pool::producers, [self = shared_from_this()] {
    // On a producer: the connection waits for the piece, so the body and
    // the write buffer are this thread's until the piece is posted back.
    self->exchange_.assume();
    std::optional<bool> more;
    try {
      more = self->body_->next(self->wire_);
    } catch (...) {
      more.reset();  // the source failed: the connection closes
    }
    net::post(self->executor(), [self, more] {
      self->context_.assume();
      self->exchange_.assume();
      self->writePiece(more);
    });
  });
}

void Connection::writePiece(std::optional<bool> more) {
  if (!more || phase_ == Phase::closed) return answered(false);
  net::async_write(socket_, net::buffer(wire_), [self = shared_from_this(), more = *more](error_code ec, std::size_t) {
    self->context_.assume();
    self->exchange_.assume();
    if (ec || self->phase_ == Phase::closed) return self->answered(false);
    if (more) return self->writeNextPiece();
    bool complete = self->body_->complete();
    std::string().swap(self->wire_);  // a piece's room is not kept for the small answers that follow
    self->answered(complete);
  });
}

// ---- Closing

void Connection::closeGracefully() {
  if (phase_ == Phase::closed) return;
  phase_ = Phase::closing;
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  deadline_ = Clock::now() + kLingerTimeout;
  linger();
}

void Connection::linger() {
  buffer_.consume(buffer_.size());
  socket_.async_read_some(buffer_.prepare(kReadSize), [self = shared_from_this()](error_code ec, std::size_t n) {
    self->context_.assume();
    self->lingered_ += n;
    if (ec || self->lingered_ > kLingerLimit) return self->closeNow();
    self->linger();
  });
}

// ---- Deadlines

void Connection::armTimer() {
  timer_.expires_at(std::min(deadline_, Clock::now() + kTimerStep));
  timer_.async_wait([self = shared_from_this()](error_code) {
    self->context_.assume();
    self->onTimer();
  });
}

void Connection::onTimer() {
  if (phase_ == Phase::closed) return;
  if (Clock::now() >= deadline_) return closeNow();
  armTimer();
}

}  // namespace lumakor::http
