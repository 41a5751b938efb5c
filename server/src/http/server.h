#pragma once

// The HTTP/1.1 server of the process: it listens on the loopback interface
// and answers every request through the Service (the guard and the route
// table). Its limits and timeouts are fixed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "http/service.h"
#include "support/error.h"

namespace lumakor::http {

struct ServerCore;

// The address the server listens on: the IPv4 loopback interface only.
inline constexpr std::string_view kListenHost = "127.0.0.1";
inline constexpr std::uint16_t kListenPort = 8090;

// How long a graceful shutdown may take before open connections are closed.
inline constexpr std::chrono::seconds kShutdownGrace{5};

class Server {
 public:
  // The server answers with `service`, which must outlive it.
  explicit Server(const Service& service);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // listenAndServe binds kListenHost:kListenPort and serves until shutdown
  // has finished. It returns the listener's error when the address cannot
  // be bound, and success after a shutdown (also one that came first).
  Status listenAndServe();

  // workLeftRunning is true when listenAndServe returned at the shutdown's
  // deadline while a handler was still running. The server must then not be
  // destroyed, which would wait for that handler: the process ends at once.
  [[nodiscard]] bool workLeftRunning() const { return workLeftRunning_; }

  // shutdown stops the server gracefully: it stops accepting, closes idle
  // keep-alive connections and lets requests in progress finish. Whatever
  // is still open just before `grace` has passed is closed. It may be called
  // from any thread, and returns once the server has stopped serving;
  // listenAndServe may return a moment before it does, so the caller keeps
  // the server until this call has returned.
  void shutdown(std::chrono::steady_clock::duration grace);

 private:
  std::unique_ptr<ServerCore> core_;
  bool workLeftRunning_ = false;
};

}  // namespace lumakor::http
