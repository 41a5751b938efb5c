// The HTTP/1.1 server.
//
// Design. Asynchronous socket I/O with Asio runs on a few I/O threads, each
// with its own io_context. A connection belongs to one context for its whole
// life, so its steps never run at once and it needs neither a strand nor a
// lock. The listener accepts on the first context and deals connections out
// to the contexts in turn.
//
// Requests are parsed by Beast's HTTP parser, fed from the connection's own
// buffer straight into a Request (no intermediate message object). Then the
// Service decides without blocking (guard, redirect, route lookup) where the
// answer comes from:
//  - guard refusals, redirects and handlers that only read a snapshot
//    (health, bootstrap and the other GET JSON routes) run inline on the I/O
//    thread, so the common requests pay no thread hop;
//  - handlers that may block (changes wait on the repository lock and an
//    fsync; downloads and files read on while the client reads) run on a
//    separate worker pool, and their answer is posted back to the
//    connection's context. A slow handler never stalls reading or writing on
//    other connections.
// A streamed body is produced on a thread of its own, not on a worker. Its
// bytes are gathered into chunks of about 32 KiB; each chunk is handed to the
// connection's context to be written while the producer waits (backpressure),
// so a slow client holds back only its own download: clients that stop
// reading never take the workers that answer everyone else.
//
// Timeouts are deadlines that one timer per connection checks. The timer is
// never armed more than a second ahead, so moving a deadline on the request
// path is a plain store and never a timer cancellation; a deadline is
// enforced within a second of its time.
//
// Shutdown stops accepting, closes idle connections and lets the others
// finish the answer in progress (which then says Connection: close). At the
// deadline whatever is still open is closed; the I/O threads stop once every
// connection is gone.

#include "http/server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/wire.h"

namespace lumakor::http {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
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
// The largest header block, counted from the request line to the empty line that ends it.
constexpr std::uint32_t kHeaderLimit = 16384;
constexpr std::size_t kReadSize = 16384;
constexpr std::size_t kStreamChunk = 32 * 1024;  // a streamed body goes out in chunks of about this size
constexpr auto kAcceptRetry = 50ms;              // pause after a failed accept (out of descriptors, say)
// I/O threads: half the cores, one at least and four at most. Parsing and
// the inline handlers are short, so more threads mostly contend with the
// workers and with local clients for the CPU, which lengthens the tail.
constexpr unsigned kMaxIoThreads = 4;
// Workers mostly wait on the repository lock and the disk, so there are more
// of them than cores.
constexpr std::size_t kWorkerThreads = 8;

// RequestParser feeds Beast's HTTP/1.1 parser straight into a Request. The
// body is captured up to kBodyCaptureLimit bytes; a longer body stops the
// parse with bodyTruncated set, and the server answers without reading on.
class RequestParser final : public beast::http::basic_parser<true> {
 public:
  explicit RequestParser(Request& request) : request_(request) {
    header_limit(kHeaderLimit);
    body_limit(boost::none);  // the capture limit below applies instead
  }

  [[nodiscard]] int version() const { return version_; }
  [[nodiscard]] bool expectsContinue() const { return expectContinue_; }
  // unsupportedCoding is true when the body has a transfer coding other
  // than chunked alone, which the server cannot undo.
  [[nodiscard]] bool unsupportedCoding() const { return unsupportedCoding_; }

 private:
  void on_request_impl(beast::http::verb, beast::string_view method, beast::string_view target, int version,
                       error_code& ec) override {
    if (!validRequestTarget(target)) {
      ec = beast::http::error::bad_target;
      return;
    }
    request_.method.assign(method.data(), method.size());
    request_.target.assign(target.data(), target.size());
    version_ = version;
  }

  void on_response_impl(int, beast::string_view, int, error_code&) override {}

  void on_field_impl(beast::http::field name, beast::string_view nameText, beast::string_view value,
                     error_code&) override {
    if (name == beast::http::field::host) ++hosts_;
    if (name == beast::http::field::expect && equalsIgnoreCase(value, "100-continue")) expectContinue_ = true;
    // Beast takes the chunked framing off whatever codings come before it,
    // and reads a body whose only coding is unknown as no body at all: its
    // bytes would be read as the next request.
    if (name == beast::http::field::transfer_encoding && !equalsIgnoreCase(value, "chunked")) unsupportedCoding_ = true;
    request_.headers.add(nameText, value);
  }

  // HTTP/1.1 requires exactly one Host field; HTTP/1.0 allows none.
  void on_header_impl(error_code& ec) override {
    if (hosts_ > 1 || (version_ >= 11 && hosts_ == 0)) ec = beast::http::error::bad_field;
    if (unsupportedCoding_) ec = beast::http::error::bad_transfer_encoding;
  }

  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    if (length) request_.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kBodyCaptureLimit)));
  }

  std::size_t on_body_impl(beast::string_view body, error_code& ec) override { return capture(body, ec); }

  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}

  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code& ec) override {
    return capture(body, ec);
  }

  void on_finish_impl(error_code&) override {}

  std::size_t capture(beast::string_view body, error_code& ec) {
    std::size_t room = kBodyCaptureLimit - request_.body.size();
    if (body.size() > room) {
      request_.body.append(body.data(), room);
      request_.bodyTruncated = true;
      ec = beast::http::error::body_limit;
      return room;
    }
    request_.body.append(body.data(), body.size());
    return body.size();
  }

  Request& request_;
  int version_ = 11;
  int hosts_ = 0;
  bool expectContinue_ = false;
  bool unsupportedCoding_ = false;
};

// runHandler answers a dispatched request; nothing when the handler threw,
// and the connection is then closed without an answer.
std::optional<Response> runHandler(const Service& service, const Dispatch& dispatch, const Request& request) {
  try {
    return service.run(dispatch, request);
  } catch (...) {
    return std::nullopt;
  }
}

// StreamThreads runs each streamed body's producer on a thread of its own,
// for as long as its client takes to read the body.
class StreamThreads {
 public:
  // start runs `produce` on a new thread; false when none could be started.
  bool start(std::function<void()> produce) {
    std::lock_guard lock(mu_);
    std::erase_if(running_, [](Running& stream) {
      if (!stream.done->load()) return false;
      stream.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      running_.push_back({std::thread([produce = std::move(produce), done] {
                            produce();
                            done->store(true);
                          }),
                          done});
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // joinAll waits until every producer has ended.
  void joinAll() {
    std::lock_guard lock(mu_);
    for (Running& stream : running_) stream.thread.join();
    running_.clear();
  }

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mu_;
  std::vector<Running> running_;  // guarded by mu_
};

// WriteWait lets a producer thread wait for a write that the connection's
// context performs for it.
class WriteWait {
 public:
  void reset() {
    std::lock_guard lock(mu_);
    done_ = false;
  }
  void finish(bool ok) {
    std::lock_guard lock(mu_);
    done_ = true;
    ok_ = ok;
    cv_.notify_one();
  }
  bool wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return done_; });
    return ok_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool ok_ = false;
};

}  // namespace

class Connection;

// ---------------------------------------------------------------------------
// The server's shared parts.

struct ServerCore {
  explicit ServerCore(const Service& service) : service(service) {
    unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxIoThreads);
    for (unsigned i = 0; i < threads; ++i) contexts.push_back(std::make_unique<net::io_context>(1));
  }

  void accept();
  // add registers a new connection; false once shutdown has begun.
  bool add(const std::shared_ptr<Connection>& connection);
  void remove(Connection* connection);
  // forEachConnection posts `step` to every open connection's context. It
  // takes the lock itself: the references it holds may be the last ones,
  // and a connection's destructor takes the lock too.
  template <class Step>
  void forEachConnection(Step step);

  const Service& service;
  std::vector<std::unique_ptr<net::io_context>> contexts;
  std::optional<net::thread_pool> workers;  // started with serving, after signals are set up
  StreamThreads streams;
  std::optional<tcp::acceptor> acceptor;  // on contexts[0]
  std::optional<net::steady_timer> acceptRetry;
  std::size_t nextContext = 0;

  std::mutex mu;
  std::condition_variable changed;                                         // a connection went away
  bool stopping = false;                                                   // guarded by mu
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;  // guarded by mu
};

// ---------------------------------------------------------------------------
// One client connection: read a request, answer it, and again.

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(ServerCore& core, tcp::socket socket)
      : core_(core), socket_(std::move(socket)), timer_(socket_.get_executor()) {}
  ~Connection() { core_.remove(this); }

  [[nodiscard]] net::any_io_executor executor() { return socket_.get_executor(); }

  void start() {
    if (phase_ == Phase::closed) return;  // shutdown came first
    error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    // The first request's header timeout runs from the accept.
    requestStart_ = Clock::now();
    deadline_ = requestStart_ + kHeaderTimeout;
    armTimer();
    nextRequest();
  }

  // drain is the graceful shutdown of this connection: an idle connection
  // closes now, a busy one after its answer.
  void drain() {
    draining_ = true;
    if (phase_ == Phase::idle) closeNow();
  }

  void closeNow() {
    if (phase_ == Phase::closed) return;
    phase_ = Phase::closed;
    error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
  }

  // writeFromWorker writes `bytes` on the connection's context and waits
  // until they are written; false when they could not be.
  bool writeFromWorker(std::string_view bytes, const std::shared_ptr<WriteWait>& wait) {
    wait->reset();
    net::post(executor(), [self = shared_from_this(), bytes, wait] {
      if (self->phase_ == Phase::closed) return wait->finish(false);
      net::async_write(self->socket_, net::buffer(bytes.data(), bytes.size()),
                       [self, wait](error_code ec, std::size_t) { wait->finish(!ec); });
    });
    return wait->wait();
  }

 private:
  enum class Phase {
    idle,      // waiting for the first byte of a request
    reading,   // a request has begun
    handling,  // a handler is answering
    writing,   // the answer is being sent
    closing,   // the last answer is sent; reading what is left before closing
    closed,
  };

  // ---- Reading

  void nextRequest() {
    request_ = Request{};
    parser_.emplace(request_);
    headerDone_ = false;
    headerBytes_ = 0;
    continueSent_ = false;
    if (draining_) return closeGracefully();
    phase_ = Phase::idle;
    if (buffer_.size() > 0) {
      beginRequest();
      return parse();
    }
    if (requestsServed_ > 0) deadline_ = Clock::now() + kIdleTimeout;
    read();
  }

  void beginRequest() {
    phase_ = Phase::reading;
    if (requestsServed_ == 0) return;  // timed from the accept
    requestStart_ = Clock::now();
    deadline_ = requestStart_ + kHeaderTimeout;
  }

  void read() {
    socket_.async_read_some(buffer_.prepare(kReadSize),
                            [self = shared_from_this()](error_code ec, std::size_t n) { self->onRead(ec, n); });
  }

  void onRead(error_code ec, std::size_t n) {
    // The client went away, or a deadline closed the socket.
    if (ec) return closeNow();
    buffer_.commit(n);
    if (phase_ == Phase::idle) beginRequest();
    parse();
  }

  void parse() {
    RequestParser& parser = *parser_;
    while (buffer_.size() > 0 && !parser.is_done()) {
      error_code ec;
      std::size_t used = parser.put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec && ec != beast::http::error::need_more) {
        if (request_.bodyTruncated) return dispatch();
        if (parser.unsupportedCoding()) return refuse(501);
        return refuse(ec == beast::http::error::header_limit ? 431 : 400);
      }
      if (!headerDone_ && headerOverLimit(used)) return refuse(431);
      if (ec) break;  // the parser needs more bytes
      if (!headerDone_ && parser.is_header_done()) {
        headerDone_ = true;
        deadline_ = requestStart_ + kRequestTimeout;
      }
    }
    if (parser.is_done()) return dispatch();
    if (parser.is_header_done() && parser.expectsContinue() && !continueSent_) return sendContinue();
    read();
  }

  // headerOverLimit counts `used` bytes of the header block. Beast limits
  // only the part of the block that it has not consumed yet, so a block that
  // arrives in several reads is measured here as a whole: what was consumed,
  // and while the block is incomplete, what waits in the buffer plus the byte
  // that must still come.
  bool headerOverLimit(std::size_t used) {
    headerBytes_ += used;
    if (parser_->is_header_done()) return headerBytes_ > kHeaderLimit;
    return headerBytes_ + buffer_.size() >= kHeaderLimit;
  }

  void sendContinue() {
    continueSent_ = true;
    net::async_write(socket_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = shared_from_this()](error_code ec, std::size_t) {
                       if (ec) return self->closeNow();
                       self->read();
                     });
  }

  // refuse answers a request that cannot be read, then closes.
  void refuse(int status) {
    phase_ = Phase::writing;
    head_ = plainRefusal(status);
    deadline_ = Clock::now() + kWriteTimeout;
    net::async_write(socket_, net::buffer(head_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->closeNow();
      self->closeGracefully();
    });
  }

  // ---- Answering

  void dispatch() {
    phase_ = Phase::handling;
    deadline_ = Clock::time_point::max();  // handlers take their time; writing is timed again
    ++requestsServed_;
    closeAfter_ = !parser_->keep_alive() || request_.bodyTruncated;
    http10_ = parser_->version() < 11;
    headRequest_ = request_.method == "HEAD";

    Dispatch dispatched = core_.service.dispatch(request_);
    if (dispatched.answer) return answer(std::move(*dispatched.answer));
    if (!dispatched.mayBlock) return answer(runHandler(core_.service, dispatched, request_));
    net::post(*core_.workers, [self = shared_from_this(), dispatched = std::move(dispatched)] {
      std::optional<Response> response = runHandler(self->core_.service, dispatched, self->request_);
      net::post(self->executor(),
                [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
    });
  }

  void answer(std::optional<Response> response) {
    if (phase_ == Phase::closed) return;
    if (!response) return closeNow();
    if (draining_) closeAfter_ = true;
    response_ = std::move(*response);
    phase_ = Phase::writing;
    deadline_ = Clock::now() + kWriteTimeout;
    if (response_.streamBody) return stream();

    head_.clear();
    appendResponseHead(head_, response_,
                       Framing{Framing::Kind::length, response_.body.size(), closeAfter_, keepAliveSaid()});
    std::array<net::const_buffer, 2> buffers{net::buffer(head_), net::const_buffer()};
    if (sendsBody()) buffers[1] = net::buffer(response_.body);
    net::async_write(socket_, buffers,
                     [self = shared_from_this()](error_code ec, std::size_t) { self->answered(!ec); });
  }

  void answered(bool ok) {
    response_ = Response{};
    if (phase_ == Phase::closed) return;
    if (!ok) return closeNow();
    if (closeAfter_ || draining_) return closeGracefully();
    nextRequest();
  }

  [[nodiscard]] bool sendsBody() const { return !headRequest_ && bodyAllowed(response_.status); }
  [[nodiscard]] bool keepAliveSaid() const { return http10_ && !closeAfter_; }

  // stream sends a body that a producer writes while it is sent, on a
  // worker thread.
  void stream();
  class StreamWriter;

  // ---- Closing

  void closeGracefully() {
    if (phase_ == Phase::closed) return;
    phase_ = Phase::closing;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    deadline_ = Clock::now() + kLingerTimeout;
    linger();
  }

  void linger() {
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(kReadSize), [self = shared_from_this()](error_code ec, std::size_t n) {
      self->lingered_ += n;
      if (ec || self->lingered_ > kLingerLimit) return self->closeNow();
      self->linger();
    });
  }

  // ---- Deadlines

  void armTimer() {
    timer_.expires_at(std::min(deadline_, Clock::now() + kTimerStep));
    timer_.async_wait([self = shared_from_this()](error_code) { self->onTimer(); });
  }

  void onTimer() {
    if (phase_ == Phase::closed) return;
    if (Clock::now() >= deadline_) return closeNow();
    armTimer();
  }

  ServerCore& core_;
  tcp::socket socket_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  Request request_;
  std::optional<RequestParser> parser_;
  Response response_;
  std::string head_;

  Phase phase_ = Phase::idle;
  Clock::time_point requestStart_;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::uint64_t requestsServed_ = 0;
  std::size_t lingered_ = 0;
  std::size_t headerBytes_ = 0;  // of the current request's header block, consumed by the parser
  bool headerDone_ = false;
  bool continueSent_ = false;
  bool closeAfter_ = false;
  bool draining_ = false;
  bool http10_ = false;
  bool headRequest_ = false;
};

// StreamWriter frames a streamed body as the connection chose (chunked, a
// declared length, or until the connection closes) and hands it to the
// connection chunk by chunk.
class Connection::StreamWriter final : public BodyWriter {
 public:
  StreamWriter(Connection& connection, Framing framing, bool sendsBody)
      : connection_(connection), framing_(framing), sendsBody_(sendsBody), wait_(std::make_shared<WriteWait>()) {
    wire_ = connection.head_;
  }

  bool write(std::string_view bytes) override {
    if (failed_ || !sendsBody_) return false;
    if (framing_.kind == Framing::Kind::length) {
      std::uint64_t room = framing_.length - framed_;
      // A producer that writes more than it declared gets cut off; the
      // connection closes after what was declared.
      if (bytes.size() > room) {
        bytes = bytes.substr(0, static_cast<std::size_t>(room));
        overrun_ = true;
      }
      framed_ += bytes.size();
    }
    pending_.append(bytes);
    if (pending_.size() >= kStreamChunk && !flush(false)) return false;
    return !overrun_;
  }

  // finish sends what is left and the end of the body; true when the whole
  // answer went out as framed, so the connection may carry another request.
  bool finish() {
    if (failed_) return false;
    if (!flush(true)) return false;
    if (!sendsBody_) return true;
    return framing_.kind != Framing::Kind::length || (!overrun_ && framed_ == framing_.length);
  }

 private:
  bool flush(bool last) {
    if (sendsBody_ && !pending_.empty()) {
      if (framing_.kind == Framing::Kind::chunked) {
        appendChunkHeader(wire_, pending_.size());
        wire_ += pending_;
        wire_ += "\r\n";
      } else {
        wire_ += pending_;
      }
      pending_.clear();
    }
    if (last && sendsBody_ && framing_.kind == Framing::Kind::chunked) wire_ += kLastChunk;
    if (wire_.empty()) return true;
    bool ok = connection_.writeFromWorker(wire_, wait_);
    wire_.clear();
    failed_ = !ok;
    return ok;
  }

  Connection& connection_;
  Framing framing_;
  bool sendsBody_;
  std::shared_ptr<WriteWait> wait_;
  std::string wire_;     // bytes framed and ready to be written, the head first
  std::string pending_;  // body bytes not yet framed
  std::uint64_t framed_ = 0;
  bool overrun_ = false;
  bool failed_ = false;
};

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
  head_.clear();
  appendResponseHead(head_, response_, framing);
  bool started = core_.streams.start([self = shared_from_this(), framing] {
    StreamWriter writer(*self, framing, self->sendsBody());
    bool complete = false;
    try {
      if (self->sendsBody()) self->response_.streamBody(writer);
      complete = writer.finish();
    } catch (...) {
      complete = false;
    }
    net::post(self->executor(), [self, complete] { self->answered(complete); });
  });
  if (!started) closeNow();
}

// ---------------------------------------------------------------------------
// The listener and the registry of open connections.

void ServerCore::accept() {
  net::io_context& target = *contexts[nextContext++ % contexts.size()];
  acceptor->async_accept(target, [this](error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;  // the listener was closed
    if (ec) {
      acceptRetry->expires_after(kAcceptRetry);
      acceptRetry->async_wait([this](error_code waitError) {
        if (!waitError) accept();
      });
      return;
    }
    auto connection = std::make_shared<Connection>(*this, std::move(socket));
    if (add(connection)) net::post(connection->executor(), [connection] { connection->start(); });
    accept();
  });
}

bool ServerCore::add(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mu);
  if (stopping) return false;
  connections.emplace(connection.get(), connection);
  return true;
}

void ServerCore::remove(Connection* connection) {
  std::lock_guard lock(mu);
  if (connections.erase(connection) > 0) changed.notify_all();
}

template <class Step>
void ServerCore::forEachConnection(Step step) {
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(mu);
    for (auto& [raw, weak] : connections) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  for (auto& connection : open) net::post(connection->executor(), [connection, step] { step(*connection); });
}

// ---------------------------------------------------------------------------

Server::Server(const Service& service) : core_(std::make_unique<ServerCore>(service)) {}

Server::~Server() = default;

Status Server::listenAndServe() {
  ServerCore& core = *core_;
  net::io_context& first = *core.contexts.front();
  tcp::endpoint endpoint(net::ip::make_address_v4(std::string(kListenHost)), kListenPort);
  tcp::acceptor acceptor(first);
  error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted server bind while old connections linger in TIME_WAIT;
  // a port that another process listens on stays refused.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    return Error::other("listen " + std::string(kListenHost) + ":" + std::to_string(kListenPort) + ": " + ec.message());
  }
  core.acceptor.emplace(std::move(acceptor));
  core.acceptRetry.emplace(first);
  core.workers.emplace(kWorkerThreads);

  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  for (auto& context : core.contexts) work.push_back(net::make_work_guard(*context));
  core.accept();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < core.contexts.size(); ++i) threads.emplace_back([&core, i] { core.contexts[i]->run(); });
  first.run();
  for (auto& thread : threads) thread.join();
  core.workers->join();
  core.streams.joinAll();
  return Status();
}

void Server::shutdown(std::chrono::steady_clock::duration grace) {
  ServerCore& core = *core_;
  Clock::time_point deadline = Clock::now() + grace;
  {
    std::lock_guard lock(core.mu);
    if (core.stopping) return;
    core.stopping = true;
  }
  net::post(*core.contexts.front(), [&core] {
    error_code ignored;
    if (core.acceptor) core.acceptor->close(ignored);
    if (core.acceptRetry) core.acceptRetry->cancel();
  });
  core.forEachConnection([](Connection& connection) { connection.drain(); });
  auto allClosed = [&] { return core.connections.empty(); };
  std::unique_lock lock(core.mu);
  if (!core.changed.wait_until(lock, deadline, allClosed)) {
    lock.unlock();
    core.forEachConnection([](Connection& connection) { connection.closeNow(); });
    // Closed sockets end every read and write at once; a handler still
    // running finishes its step first.
    lock.lock();
    core.changed.wait(lock, allClosed);
  }
  lock.unlock();
  for (auto& context : core.contexts) context->stop();
}

}  // namespace lumakor::http
