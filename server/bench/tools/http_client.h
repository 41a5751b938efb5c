#pragma once

// A small HTTP/1.1 client for the load tools: one connection to the server
// on the loopback interface, requests written and answers read against a
// deadline, bodies framed by Content-Length or chunked and counted, not kept.
// A slow reader is a connection with a small receive buffer, set before
// connecting so that the window it offers stays small, that never reads.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lumakor::bench {

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answer is what a request got back: the status and the body's length.
struct Answer {
  int status = 0;
  std::size_t bodyBytes = 0;
};

inline std::string getRequest(int port, std::string_view path) {
  return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

inline std::string postRequest(int port, std::string_view path, std::string_view body) {
  return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

class HttpConnection {
 public:
  HttpConnection() = default;
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  HttpConnection(HttpConnection&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}
  HttpConnection& operator=(HttpConnection&& other) noexcept {
    close();
    fd_ = std::exchange(other.fd_, -1);
    pending_ = std::move(other.pending_);
    return *this;
  }
  ~HttpConnection() { close(); }

  // open connects to 127.0.0.1:`port` by `deadline`. A `receiveBuffer`
  // above zero is set before connecting, so the window is small from the start.
  bool open(int port, Clock::time_point deadline, int receiveBuffer = 0) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS || !wait(POLLOUT, deadline)) return close(), false;
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) return close(), false;
    return true;
  }

  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  [[nodiscard]] int fd() const { return fd_; }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
  }

  bool send(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!wait(POLLOUT, deadline)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // read reads one whole answer by `deadline`; nullopt on a timeout, a
  // closed connection or an answer it cannot frame.
  std::optional<Answer> read(Clock::time_point deadline) {
    std::size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill(deadline)) return std::nullopt;
    }
    Answer answer;
    if (pending_.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
    answer.status = std::atoi(pending_.c_str() + 9);
    std::string head = lower(pending_.substr(0, headEnd));
    pending_.erase(0, headEnd + 4);
    if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
      for (;;) {
        std::size_t lineEnd;
        while ((lineEnd = pending_.find("\r\n")) == std::string::npos) {
          if (!fill(deadline)) return std::nullopt;
        }
        std::size_t size = std::strtoull(pending_.c_str(), nullptr, 16);
        pending_.erase(0, lineEnd + 2);
        if (size == 0) {
          // No trailers are sent: the empty line ends the answer.
          if (!skip(2, deadline)) return std::nullopt;
          return answer;
        }
        if (!skip(size + 2, deadline)) return std::nullopt;
        answer.bodyBytes += size;
      }
    }
    std::size_t field = head.find("\r\ncontent-length: ");
    std::size_t length = field == std::string::npos ? 0 : std::strtoull(head.c_str() + field + 18, nullptr, 10);
    if (!skip(length, deadline)) return std::nullopt;
    answer.bodyBytes = length;
    return answer;
  }

  // exchange sends one request and reads its answer.
  std::optional<Answer> exchange(std::string_view request, Clock::time_point deadline) {
    if (!send(request, deadline)) return std::nullopt;
    return read(deadline);
  }

 private:
  static std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  }

  bool wait(short events, Clock::time_point deadline) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, events, 0};
      int n = ::poll(&p, 1, static_cast<int>(left));
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }

  // fill appends what the socket has to pending_; false on a timeout or end.
  bool fill(Clock::time_point deadline) {
    char chunk[65536];
    for (;;) {
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        pending_.append(chunk, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
      if (!wait(POLLIN, deadline)) return false;
    }
  }

  // skip drops `count` bytes of the answer, reading them as they come.
  bool skip(std::size_t count, Clock::time_point deadline) {
    while (pending_.size() < count) {
      count -= pending_.size();
      pending_.clear();
      if (!fill(deadline)) return false;
    }
    pending_.erase(0, count);
    return true;
  }

  int fd_ = -1;
  std::string pending_;
};

}  // namespace lumakor::bench
