#pragma once

// The server's shared parts: the I/O contexts and their threads' work, the
// worker pool, the listener that accepts connections and deals them out to
// the contexts, and the registry of open connections that shutdown walks.
//
// Threads. The process serves with a fixed set of threads, whatever its
// clients do: the I/O threads (half the cores, one at least and four at
// most; the first of them is the thread that called listenAndServe),
// kWorkerThreads workers for the handlers that may block, and
// kProducerThreads producers for the pieces of streamed bodies. A connection
// that waits for its client, also one in the middle of a download, holds no
// thread.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "http/connection.h"
#include "http/service.h"
#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor::http {

// I/O threads: half the cores, one at least and four at most. Parsing, the
// inline handlers and the production of streamed bodies are short steps, so
// more threads mostly contend with the workers and with local clients for
// the CPU, which lengthens the tail.
inline constexpr unsigned kMaxIoThreads = 4;
// Workers mostly wait on the repository lock and the disk, so there are more
// of them than cores.
inline constexpr std::size_t kWorkerThreads = 8;
// Producers write the pieces of streamed bodies. A piece takes a moment of
// processor time and never waits for a client, so two keep up with many
// downloads.
inline constexpr std::size_t kProducerThreads = 2;

struct ServerCore {
  explicit ServerCore(const Service& service);

  // accept takes the next connection, on the next context in turn.
  void accept();
  // serve starts a connection on an accepted socket, unless shutdown has begun.
  void serve(boost::asio::ip::tcp::socket socket);
  // add registers a new connection; false once shutdown has begun.
  bool add(const std::shared_ptr<Connection>& connection) EXCLUDES(mu);
  void remove(Connection* connection) EXCLUDES(mu);
  // forEachConnection posts `step` to every open connection's context. It
  // takes the lock itself: the references it holds may be the last ones,
  // and a connection's destructor takes the lock too.
  template <class Step>
  void forEachConnection(Step step) EXCLUDES(mu);

  const Service& service;
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
  // The pools start with serving, after signals are set up.
  std::optional<boost::asio::thread_pool> workers;
  std::optional<boost::asio::thread_pool> producers;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;  // on contexts[0]
  std::optional<boost::asio::steady_timer> acceptRetry;
  std::size_t nextContext = 0;

  Mutex mu;
  std::condition_variable changed;  // a connection went away
  bool stopping GUARDED_BY(mu) = false;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections GUARDED_BY(mu);
};

template <class Step>
void ServerCore::forEachConnection(Step step) {
  std::vector<std::shared_ptr<Connection>> open;
  {
    MutexLock lock(mu);
    for (auto& [raw, weak] : connections) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  for (auto& connection : open) {
    boost::asio::post(connection->executor(), [connection, step] { step(*connection); });
  }
}

}  // namespace lumakor::http
