#pragma once

// The server's shared parts: the I/O contexts and their threads' work, the
// pools of readers, changes and producers, the listener that accepts connections and deals them out to
// the contexts, and the registry of open connections that shutdown walks.
//
// Threads. The process serves with a fixed set of threads, whatever its
// clients do: the I/O threads (half the cores, one at least and four at
// most; the first of them is the thread that called listenAndServe), which
// answer only what is ready; kReaderThreads readers for the reads and files;
// one thread for the changes, which wait their turn for the repository there
// and nowhere else; and kProducerThreads producers for the pieces of
// streamed bodies. A connection that waits for its client, also one in the
// middle of a download, holds no thread.
//
// Descriptors. The connections are kept below connectionLimitFor(the soft
// descriptor limit), so that the state file and the files served can always
// be opened; at that limit the connection idle for longest is closed for a
// new one (ConnectionSlots).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "http/connection.h"
#include "http/connection_slots.h"
#include "http/service.h"
#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor::http {

// I/O threads: half the cores, one at least and four at most. Parsing, the
// ready answers and the writes are short steps, so more threads mostly
// contend with the readers and with local clients for the CPU, which
// lengthens the tail.
inline constexpr unsigned kMaxIoThreads = 4;
// Readers answer reads and files: they build answers whose size follows the
// state and read from disk, so there are a few more than cores, and a build
// never leaves the others without a thread.
inline constexpr std::size_t kReaderThreads = 4;
// Producers write the pieces of streamed bodies. A piece takes a moment of
// processor time and never waits for a client, so two keep up with many
// downloads.
inline constexpr std::size_t kProducerThreads = 2;
// Descriptors kept back from connections for the state file's writes, the
// files being opened and the process's own.
inline constexpr std::size_t kReservedDescriptors = 64;

// connectionLimitFor returns how many connections the server keeps open
// under a descriptor limit of `descriptors`: a connection may hold a file
// it is sending, so each counts twice, beside the reserved descriptors.
std::size_t connectionLimitFor(std::size_t descriptors);

// Pool names the pools that run handlers and the pieces of streamed bodies.
enum class Pool { readers, changes, producers };

struct ServerCore {
  explicit ServerCore(const Service& service);

  // accept takes the next connection, on the next context in turn.
  void accept();
  // serve starts a connection on an accepted socket, unless shutdown has begun.
  void serve(boost::asio::ip::tcp::socket socket);
  // add registers a new connection; false once shutdown has begun, or when
  // the connections are at their limit and none of them is idle. At the
  // limit the connection idle for longest is closed to make room.
  bool add(const std::shared_ptr<Connection>& connection) EXCLUDES(mu);
  void remove(Connection* connection) EXCLUDES(mu);
  // idle and busy say when a connection starts and stops waiting for a
  // request, for choosing which to close at the limit.
  void idle(Connection* connection) EXCLUDES(mu);
  void busy(Connection* connection) EXCLUDES(mu);
  // forEachConnection posts `step` to every open connection's context. It
  // takes the lock itself: the references it holds may be the last ones,
  // and a connection's destructor takes the lock too.
  template <class Step>
  void forEachConnection(Step step) EXCLUDES(mu);

  // run runs `job` on `pool`, counted until it ends.
  void run(Pool pool, std::function<void()> job) EXCLUDES(jobsMu);
  // waitForJobs waits until no job runs, or `deadline`; false at the deadline.
  bool waitForJobs(std::chrono::steady_clock::time_point deadline) EXCLUDES(jobsMu);

  const Service& service;

  // Declared before the contexts: a connection that a queued handler still
  // holds is destroyed with its context, and unregisters itself here.
  Mutex mu;
  std::condition_variable changed;  // a connection went away
  bool stopping GUARDED_BY(mu) = false;
  std::chrono::steady_clock::time_point deadline GUARDED_BY(mu);  // of the shutdown, once it began
  ConnectionSlots<Connection*, std::weak_ptr<Connection>> connections GUARDED_BY(mu);

  Mutex jobsMu;
  std::condition_variable jobsEnded;
  std::size_t jobsRunning GUARDED_BY(jobsMu) = 0;

  std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
  // The pools start with serving, after signals are set up.
  std::optional<boost::asio::thread_pool> readers;
  // One thread: changes wait for each other here, and for nothing else.
  std::optional<boost::asio::thread_pool> changes;
  std::optional<boost::asio::thread_pool> producers;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;  // on contexts[0]
  std::optional<boost::asio::steady_timer> acceptRetry;
  std::size_t nextContext = 0;
};

template <class Step>
void ServerCore::forEachConnection(Step step) {
  std::vector<std::shared_ptr<Connection>> open;
  {
    MutexLock lock(mu);
    connections.forEach([&](const std::weak_ptr<Connection>& registered) {
      if (auto connection = registered.lock()) open.push_back(std::move(connection));
    });
  }
  for (auto& connection : open) {
    boost::asio::post(connection->executor(), [connection, step] { step(*connection); });
  }
}

}  // namespace lumakor::http
