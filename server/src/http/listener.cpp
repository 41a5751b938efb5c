#include "http/listener.h"

#include <algorithm>
#include <thread>

namespace lumakor::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {

constexpr auto kAcceptRetry = 50ms;       // pause after a failed accept (out of descriptors, say)
constexpr std::size_t kAcceptBurst = 64;  // connections taken at once when many wait

}  // namespace

ServerCore::ServerCore(const Service& service) : service(service) {
  unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxIoThreads);
  for (unsigned i = 0; i < threads; ++i) contexts.push_back(std::make_unique<net::io_context>(1));
}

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
    serve(std::move(socket));
    // Every connection that already waits is taken now: accepted one per
    // turn of the event loop, a queue of clients would each wait for every
    // connection ahead of it to take a step.
    for (std::size_t more = 0; more < kAcceptBurst; ++more) {
      tcp::socket next(*contexts[nextContext % contexts.size()]);
      error_code pending;
      acceptor->accept(next, pending);
      if (pending) break;  // none waits (would block), or this one failed: the next accept sees to it
      ++nextContext;
      serve(std::move(next));
    }
    accept();
  });
}

void ServerCore::serve(tcp::socket socket) {
  auto connection = std::make_shared<Connection>(*this, std::move(socket));
  if (add(connection)) net::post(connection->executor(), [connection] { connection->start(); });
}

bool ServerCore::add(const std::shared_ptr<Connection>& connection) {
  MutexLock lock(mu);
  if (stopping) return false;
  connections.emplace(connection.get(), connection);
  return true;
}

void ServerCore::remove(Connection* connection) {
  MutexLock lock(mu);
  if (connections.erase(connection) > 0) changed.notify_all();
}

}  // namespace lumakor::http
