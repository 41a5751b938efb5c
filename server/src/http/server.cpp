// The HTTP/1.1 server, in four parts:
//  - listener.h: the I/O contexts, one thread each, the pools of readers,
//    changes and producers, and the listener, which accepts on the first context and deals
//    connections out to the contexts in turn;
//  - connection.h: one client connection, which reads requests, has them
//    answered at once, on a reader or in the queue of changes, and writes
//    the answers;
//  - request_reader.h: the rules of reading a request from the bytes a
//    connection received (limits, framing, codings, pipelining);
//  - body_stream.h: a streamed body, pulled from its source a piece at a
//    time as the client takes it.
// This file starts and stops them.
//
// Shutdown stops accepting, closes idle connections and lets the others
// finish the answer in progress (which then says Connection: close). Just
// before the deadline whatever is still open is closed, and at the deadline
// the I/O threads stop. Handlers still running then may finish until the
// deadline; past it, listenAndServe returns and says so
// (workLeftRunning), and the process ends without waiting for them.

#include "http/server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <string>
#include <thread>
#include <vector>

#include "http/listener.h"
#include "support/serving_thread.h"

namespace lumakor::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {
// How much of the shutdown's grace is kept for closing the connections that
// are still open when it runs out.
constexpr auto kClosingTime = 250ms;
}  // namespace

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
  // The accept loop takes waiting connections without blocking.
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) {
    return Error::other("listen " + std::string(kListenHost) + ":" + std::to_string(kListenPort) + ": " + ec.message());
  }
  core.acceptor.emplace(std::move(acceptor));
  core.acceptRetry.emplace(first);
  core.readers.emplace(kReaderThreads);
  core.changes.emplace(1);
  core.producers.emplace(kProducerThreads);

  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  for (auto& context : core.contexts) work.push_back(net::make_work_guard(*context));
  core.accept();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < core.contexts.size(); ++i) {
    threads.emplace_back([&core, i] {
      markServingThread(ServingThread::io);
      core.contexts[i]->run();
    });
  }
  markServingThread(ServingThread::io);
  first.run();
  markServingThread(ServingThread::none);
  for (auto& thread : threads) thread.join();

  // A handler or a piece still running (a long build, a change writing the
  // file) has until the shutdown's deadline; past it, it is left to the end
  // of the process, which the caller brings about.
  Clock::time_point deadline;
  {
    MutexLock lock(core.mu);
    deadline = core.deadline;
  }
  if (!core.waitForJobs(deadline)) {
    workLeftRunning_ = true;
    return Status();
  }
  core.readers->join();
  core.changes->join();
  core.producers->join();
  return Status();
}

void Server::shutdown(std::chrono::steady_clock::duration grace) {
  ServerCore& core = *core_;
  const Clock::time_point deadline = Clock::now() + grace;
  {
    MutexLock lock(core.mu);
    if (core.stopping) return;
    core.stopping = true;
    core.deadline = deadline;
  }
  net::post(*core.contexts.front(), [&core] {
    error_code ignored;
    if (core.acceptor) core.acceptor->close(ignored);
    if (core.acceptRetry) core.acceptRetry->cancel();
  });
  core.forEachConnection([](Connection& connection) { connection.drain(); });
  MutexLock lock(core.mu);
  // The connections still open a moment before the deadline are closed, so
  // that the deadline also covers closing them.
  const Clock::time_point closeAt = std::max(Clock::now(), deadline - kClosingTime);
  bool inTime = true;
  while (inTime && !core.connections.empty()) inTime = lock.waitUntil(core.changed, closeAt);
  if (!core.connections.empty()) {
    lock.unlock();
    core.forEachConnection([](Connection& connection) { connection.closeNow(); });
    // Closed sockets end every read and write at once. A connection whose
    // answer a handler is still making goes when that handler ends, or with
    // its context.
    lock.lock();
    inTime = true;
    while (inTime && !core.connections.empty()) inTime = lock.waitUntil(core.changed, deadline);
  }
  lock.unlock();
  // The last step: once the contexts stop, listenAndServe returns, and the
  // server may go as soon as this call has returned.
  for (auto& context : core.contexts) context->stop();
}

}  // namespace lumakor::http
