// The HTTP/1.1 server, in four parts:
//  - listener.h: the I/O contexts, one thread each, the worker and producer
//    pools, and the listener, which accepts on the first context and deals
//    connections out to the contexts in turn;
//  - connection.h: one client connection, which reads requests, has them
//    answered inline or on a worker, and writes the answers;
//  - request_reader.h: the rules of reading a request from the bytes a
//    connection received (limits, framing, codings, pipelining);
//  - body_stream.h: a streamed body, pulled from its source a piece at a
//    time as the client takes it.
// This file starts and stops them.
//
// Shutdown stops accepting, closes idle connections and lets the others
// finish the answer in progress (which then says Connection: close). At the
// deadline whatever is still open is closed; the I/O threads stop once every
// connection is gone.

#include "http/server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <string>
#include <thread>
#include <vector>

#include "http/listener.h"

namespace lumakor::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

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
  core.workers.emplace(kWorkerThreads);
  core.producers.emplace(kProducerThreads);

  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  for (auto& context : core.contexts) work.push_back(net::make_work_guard(*context));
  core.accept();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < core.contexts.size(); ++i) threads.emplace_back([&core, i] { core.contexts[i]->run(); });
  first.run();
  for (auto& thread : threads) thread.join();
  core.workers->join();
  core.producers->join();
  return Status();
}

void Server::shutdown(std::chrono::steady_clock::duration grace) {
  ServerCore& core = *core_;
  Clock::time_point deadline = Clock::now() + grace;
  {
    MutexLock lock(core.mu);
    if (core.stopping) return;
    core.stopping = true;
  }
  net::post(*core.contexts.front(), [&core] {
    error_code ignored;
    if (core.acceptor) core.acceptor->close(ignored);
    if (core.acceptRetry) core.acceptRetry->cancel();
  });
  core.forEachConnection([](Connection& connection) { connection.drain(); });
  MutexLock lock(core.mu);
  bool inTime = true;
  while (inTime && !core.connections.empty()) inTime = lock.waitUntil(core.changed, deadline);
  if (!core.connections.empty()) {
    lock.unlock();
    core.forEachConnection([](Connection& connection) { connection.closeNow(); });
    // Closed sockets end every read and write at once; a handler still
    // running finishes its step first.
    lock.lock();
    while (!core.connections.empty()) lock.wait(core.changed);
  }
  lock.unlock();
  for (auto& context : core.contexts) context->stop();
}

}  // namespace lumakor::http
