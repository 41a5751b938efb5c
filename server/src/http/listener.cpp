#include "http/listener.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "support/serving_thread.h"

namespace lumakor::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {

constexpr auto kAcceptRetry = 50ms;       // pause after a failed accept (out of descriptors, say)
constexpr std::size_t kAcceptBurst = 64;  // connections taken at once when many wait

}  // namespace

std::size_t connectionLimitFor(std::size_t descriptors) {
  if (descriptors <= 2 * kReservedDescriptors) return std::max<std::size_t>(1, descriptors / 4);
  return (descriptors - kReservedDescriptors) / 2;
}

namespace {

// openFileLimit is the process's current (soft) limit of open descriptors.
std::size_t openFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1u << 20;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

ServerCore::ServerCore(const Service& service) : service(service), connections(connectionLimitFor(openFileLimit())) {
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
  std::optional<std::weak_ptr<Connection>> evicted;
  {
    MutexLock lock(mu);
    if (stopping) return false;
    if (!connections.admit(connection.get(), connection, evicted)) return false;
  }
  if (auto closing = evicted ? evicted->lock() : nullptr) {
    net::post(closing->executor(), [closing] { closing->closeNow(); });
  }
  return true;
}

void ServerCore::remove(Connection* connection) {
  MutexLock lock(mu);
  if (connections.remove(connection)) changed.notify_all();
}

void ServerCore::idle(Connection* connection) {
  MutexLock lock(mu);
  connections.idle(connection);
}

void ServerCore::busy(Connection* connection) {
  MutexLock lock(mu);
  connections.busy(connection);
}

void ServerCore::run(Pool pool, std::function<void()> job) {
  {
    MutexLock lock(jobsMu);
    ++jobsRunning;
  }
  boost::asio::thread_pool& target = pool == Pool::changes ? *changes : pool == Pool::readers ? *readers : *producers;
  const ServingThread kind = pool == Pool::changes ? ServingThread::change : ServingThread::reader;
  net::post(target, [this, kind, job = std::move(job)] {
    markServingThread(kind);
    // Handlers answer their own failures; this only keeps the count right.
    try {
      job();
    } catch (...) {
    }
    MutexLock lock(jobsMu);
    if (--jobsRunning == 0) jobsEnded.notify_all();
  });
}

bool ServerCore::waitForJobs(std::chrono::steady_clock::time_point until) {
  MutexLock lock(jobsMu);
  bool inTime = true;
  while (inTime && jobsRunning > 0) inTime = lock.waitUntil(jobsEnded, until);
  return jobsRunning == 0;
}

}  // namespace lumakor::http
